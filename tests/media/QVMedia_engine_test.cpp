// Engine life cycle, result codes and the trace of the media C API.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "media/QVMedia.h"
#include "media/QVMediaLayer.h"
#include "media/engine/interface/engine_factory.h"
#include "tests/media/media_fixture.h"

namespace {

using Lines = std::vector<std::string>;

TEST_F(MediaApiTest, EveryOperationWithoutItsEngineAnswersMinus998) {
  // Starts at 3 so that the check at the end can tell that a create call without an engine leaves
  // its output alone. With an engine but no ViEBase the same call writes -1 instead.
  int channel = 3;
  bool flag = false;
  int64_t value = 0;
  QVMediaStatistics statistics;
  mediaengine::CodecInst codec;
  mediaengine::VideoCodec videoCodec;
  QVMediaCaptureCapability capability;
  // Building the table runs nothing; the calls happen in the loop, and the lambdas refer to the
  // locals above.
  const std::vector<std::function<int()>> calls = {
      [&] { return QVMedia_audio_create_channel(channel, false); },
      [&] { return QVMedia_audio_create_channel(channel, true); },
      [&] { return QVMedia_delete_channel(channel, true); },
      [&] { return QVMedia_set_local_receiver(0, 7078, 7079); },
      [&] { return QVMedia_audio_start_send(0); },
      [&] { return QVMedia_video_start_receive(0); },
      [&] { return QVMedia_num_of_supported_codecs_audio(); },
      [&] { return QVMedia_set_send_codec_audio(0, codec); },
      [&] { return QVMedia_get_send_codec_video(0, videoCodec); },
      [&] { return QVMdeia_num_of_capture_devices(); },
      [&] { return QVMedia_start_capture(0x1001, capability); },
      [&] { return QVMedia_stop_render(0, -1); },
      [&] { return QVMedia_set_loudspeaker_status(true); },
      [&] { return QVMedia_get_mute_status(flag); },
      [&] { return QVMedia_set_NsStatus(true, 6); },
      [&] { return QVMedia_get_media_statistics(0, false, statistics); },
      [&] { return QVMedia_get_network_statistic(0, -1, value, value, value, value, value); },
      [&] { return QVMedia_send_dtmf(0, '1'); },
      [&] { return QVMedia_set_network_type(0, -1, "wifi"); },
      [&] { return QVMedia_set_NACK_status_video(0, true); },
  };
  // The index in the message counts from 0, so "call 9" is QVMdeia_num_of_capture_devices.
  for (size_t i = 0; i < calls.size(); ++i)
    EXPECT_EQ(calls[i](), QVMEDIA_NO_ENGINE) << "call " << i;
  // The two uninit calls and the recording status stay out of the table because they answer
  // differently: a missing interface for the first two, a plain 1 for the last.
  EXPECT_EQ(QVMedia_uninit_audio(), QVMEDIA_NO_INTERFACE);
  EXPECT_EQ(QVMedia_uninit_video(), QVMEDIA_NO_INTERFACE);
  EXPECT_EQ(QVMedia_get_recording_status(), 1);
  EXPECT_EQ(channel, 3);
  EXPECT_TRUE(engine_->calls().empty());
}

// The second init answers 1 and must not touch the engine: one Init and one SetMicVolume are
// recorded for the two calls, and the trace shows three lines for the first and two for the
// second.
TEST_F(MediaApiTest, VoiceEngineStartsOnceWithFullMicVolume) {
  EXPECT_EQ(QVMedia_init_audio(), 0);
  EXPECT_EQ(QVMedia_init_audio(), 1);
  EXPECT_EQ(engine_->liveVoiceEngines(), 1);
  EXPECT_EQ(engine_->calls(), (Lines{"VoEBase::Init()", "VoEVolumeControl::SetMicVolume(255)"}));
  EXPECT_EQ(TakeTrace(),
            (Lines{"0 [QVMEDIA INFO] QVMedia_init_audio begins...", "0 Init Voice Engine...\n",
                   "0 Init Voice Engine...OK\n", "0 [QVMEDIA INFO] QVMedia_init_audio begins...",
                   "0 media_init_audio Voice engine already create\n"}));
  EXPECT_EQ(QVMedia_uninit_audio(), 0);
  EXPECT_EQ(engine_->liveVoiceEngines(), 0);
  EXPECT_EQ(engine_->calls().back(), "VoEBase::Terminate()");
}

// A failed Init answers the engine's last error, 8022, and not the -1 that Init returned. The
// engine object stays, so the next init takes it as already created and answers 1 without another
// attempt.
TEST_F(MediaApiTest, FailedVoiceInitKeepsTheEngineAndAnswersItsLastError) {
  engine_->setResult("VoEBase::Init", -1);
  engine_->setLastError(8022);
  EXPECT_EQ(QVMedia_init_audio(), 8022);
  EXPECT_EQ(engine_->liveVoiceEngines(), 1);
  EXPECT_EQ(QVMedia_init_audio(), 1);
}

// SetMicVolume and SetVoiceEngine run after Init has succeeded. Their -1 must still come out of
// the init call and not be covered by the earlier success.
TEST_F(MediaApiTest, InitAnswersAFailureOfItsLastEngineStep) {
  engine_->setResult("VoEVolumeControl::SetMicVolume", -1);
  engine_->setResult("ViEBase::SetVoiceEngine", -1);
  EXPECT_EQ(QVMedia_init_audio(), -1);
  EXPECT_EQ(QVMedia_init_video(), -1);
}

// The codes differ by engine: 1 from the video init means that creation failed, while 1 from the
// audio init means that an engine was already there.
TEST_F(MediaApiTest, EngineCreationFailures) {
  engine_->setCreateFails(true, true);
  EXPECT_EQ(QVMedia_init_audio(), QVMEDIA_NO_INTERFACE);
  EXPECT_EQ(QVMedia_init_video(), 1);
  EXPECT_EQ(engine_->liveVoiceEngines() + engine_->liveVideoEngines(), 0);
}

// The order of the two inits matters. Video init binds the voice engine that exists at that
// moment, here none, and a later audio init does not bind it afterwards: the ViEBase calls still
// end with null. Only another video init picks up the voice engine.
TEST_F(MediaApiTest, VideoEngineStartedFirstIsBoundToNoVoiceEngine) {
  EXPECT_EQ(QVMedia_init_video(), 0);
  EXPECT_EQ(QVMedia_init_audio(), 0);
  EXPECT_EQ(engine_->calls("ViEBase::"),
            (Lines{"ViEBase::Init()", "ViEBase::SetVoiceEngine(null)"}));
  // A second start replaces the video engine without leaking the first.
  EXPECT_EQ(QVMedia_init_video(), 0);
  EXPECT_EQ(engine_->liveVideoEngines(), 1);
  EXPECT_EQ(engine_->calls().back(), "ViEBase::SetVoiceEngine(voice engine)");
}

TEST_F(MediaApiTest, FailedVideoInitAnswersTheLastError) {
  engine_->setResult("ViEBase::Init", -1);
  engine_->setLastError(12000);
  EXPECT_EQ(QVMedia_init_video(), 12000);
  EXPECT_EQ(TakeTrace().back(), "0 Init Video Engine error, error code is 12000\n");
}

// The assert ends the test if an engine factory is still registered, since the codes below hold
// only without one. A failed init leaves no engine behind, so the mute call answers the usual
// no-engine code and not the not-built one.
TEST(MediaApiWithoutEngineTest, InitAnswersTheNotBuiltCodeWhileNoEngineIsRegistered) {
  ASSERT_FALSE(mediaengine::hasEngineFactory());
  EXPECT_EQ(QVMedia_init_audio(), QVMEDIA_ENGINE_NOT_BUILT);
  EXPECT_EQ(QVMedia_init_video(), QVMEDIA_ENGINE_NOT_BUILT);
  EXPECT_EQ(QVMedia_set_mute_status(true), QVMEDIA_NO_ENGINE);
}

// One API call with the interface it needs and the warning it must trace. The warning is written
// without the leading "0 ", which the comparison adds.
struct MissingInterfaceCase {
  const char* interfaceName;
  std::function<int()> call;
  const char* warning;
};

TEST_F(MediaApiTest, MissingSubInterfaceAnswersMinus99WithItsWarning) {
  // These are static so that the lambdas in the table can use them without a capture.
  static int channel = 0;
  static bool flag = false;
  static mediaengine::CodecInst codec;
  static QVMediaCaptureCapability capability;
  const std::vector<MissingInterfaceCase> cases = {
      {"VoEBase", [] { return QVMedia_audio_start_send(0); },
       "[QVMEDIA WARNNING] failed to get VoEBase, QVMedia_audio_start_send"},
      {"VoECodec", [] { return QVMedia_set_send_codec_audio(0, codec); },
       "[QVMEDIA WARNNING] failed to get VoECodec, QVMedia_set_send_codec_audio"},
      {"VoEDtmf", [] { return QVMedia_send_dtmf(0, '1'); },
       "[QVMEDIA WARNNING] failed to get VoEDtmf, QVMedia_send_dtmf"},
      {"VoEHardware", [] { return QVMedia_get_loudpeaker_status(flag); },
       "[QVMEDIA WARNNING] failed to get VoEHardware, QVMedia_get_loudpeaker_status"},
      {"VoEVolumeControl", [] { return QVMedia_set_mute_status(true); },
       "[QVMEDIA WARNNING] failed to get VoEVolumeControl, QVMedia_set_mute_status"},
      {"VoEAudioProcessing", [] { return QVMedia_set_EcStatus(true, 4); },
       "[QVMEDIA WARNNING] failed to get VoEAudioProcessing, QVMedia_set_EcStatus"},
      {"VoENetwork", [] { return QVMedia_set_packet_timeout_noti(0, 20); },
       "[QVMEDIA WARNNING] failed to get VoENetwork, QVMedia_set_packet_timeout_noti"},
      {"ViEBase", [] { return QVMedia_audio_create_channel(channel, true); },
       "[QVMEDIA WARNNING] failed to get ViEBase, QVMedia_audio_create_channel"},
      {"ViECapture", [] { return QVMedia_start_capture(0x1001, capability); },
       "[QVMEDIA WARNNING] failed to get ViECapture, QVMedia_start_capture"},
      {"ViERender", [] { return QVMedia_add_render(0, nullptr, nullptr); },
       "[QVMEDIA WARNNING] failed to get ViERender, QVMedia_add_render"},
      {"ViENetwork", [] { return QVMedia_video_set_local_receiver(0, 9078, 9079); },
       "[QVMEDIA WARNNING] failed to get ViENetwork, QVMedia_video_set_local_receiver"},
      {"ViERTP_RTCP", [] { return QVMedia_set_RTCP_status_video(0, 2); },
       "[QVMEDIA WARNNING] failed to get ViERTP_RTCP, QVMedia_set_RTCP_status_video"},
      {"ViECodec", [] { return QVMedia_num_of_supported_codecs_video(); },
       "[QVMEDIA WARNNING] failed to get ViECodec, QVMedia_num_of_supported_codecs_video"},
  };
  // The engines are started while the interfaces are still there, because init itself works
  // through VoEBase, VoEVolumeControl and ViEBase. After that all of them are gone at once, so
  // each warning has to name the interface that its own call missed.
  InitEngines();
  for (const MissingInterfaceCase& row : cases) engine_->makeUnavailable(row.interfaceName);
  // Set here because a static keeps its value when the test is repeated in one process. Only the
  // ViEBase row uses it, so the -1 checked later must come from that row.
  channel = 7;
  for (const MissingInterfaceCase& row : cases) {
    EXPECT_EQ(row.call(), QVMEDIA_NO_INTERFACE) << row.interfaceName;
    EXPECT_EQ(TakeTrace().back(), std::string("0 ") + row.warning);
  }
  EXPECT_EQ(channel, -1);  // a channel that could not be made reads -1
  EXPECT_TRUE(engine_->calls().empty());
  // The render stop and the statistics write no warning, but still answer the missing interface.
  QVMediaStatistics statistics;
  // Drops whatever was traced so far, so that the count of two covers just the two calls below.
  TakeTrace();
  EXPECT_EQ(QVMedia_stop_render(3, -1), QVMEDIA_NO_INTERFACE);
  EXPECT_EQ(QVMedia_get_media_statistics(3, true, statistics), QVMEDIA_NO_INTERFACE);
  EXPECT_EQ(TakeTrace().size(), 2u) << "their begin lines only";
  EXPECT_EQ(QVMedia_get_recording_status(), 1);
}

TEST_F(MediaApiTest, TraceLineCarriesTheLocalTimeStampAndIsCutAt2046Characters) {
  std::vector<std::string> full;
  {
    // A catcher that keeps the stamp.
    static std::vector<std::string>* sink = nullptr;
    // The trace callback is a plain function pointer, so its lambda cannot capture; the static
    // pointer is its way to the local vector.
    sink = &full;
    QVMedia_set_trace(nullptr, [](int, const char* line) {
      if (sink) sink->push_back(line);
    });
    QVMedia_trace("hello %d", 42);
    QVMedia_trace("%s", std::string(3000, 'x').c_str());
    // Cleared before the catcher is replaced, so that the begin line of the next QVMedia_set_trace
    // cannot become a fourth entry and no pointer to the local vector is left behind.
    sink = nullptr;
    QVMedia_set_trace(nullptr, &MediaApiTest::CatchTrace);
  }
  // The expected stamp is worked out from the fixture's fixed time with localtime_r, so the test
  // holds in any time zone. The fifth of March at 09:07:02 would give "0305 09:07:02 ", 14
  // characters with the closing space.
  const time_t seconds = static_cast<time_t>(kNow);
  tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d%02d %02d:%02d:%02d ", local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  ASSERT_EQ(full.size(), 3u);  // the begin line of QVMedia_set_trace, then the two
  EXPECT_EQ(full[1], std::string(stamp) + "hello 42");
  // The limit counts the stamp: 14 characters of it leave room for 2032 of the 3000 x's.
  EXPECT_EQ(full[2].size(), 2046u);
  EXPECT_EQ(full[2].substr(0, 14), stamp);
}

TEST_F(MediaApiTest, TraceFileTakesLinesUntilTheTraceIsSwitchedOff) {
  QVMedia_un_trace();
  // A writable array, since mkstemp puts the real name in place of the X's. Only the name is
  // needed, so the descriptor is closed before the trace opens the file.
  char path[] = "/tmp/qvmedia-trace-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(QVMedia_set_trace(path, nullptr), 0);
  QVMedia_trace("first");
  QVMedia_un_trace();
  QVMedia_trace("not written");
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // Takes off the 14 characters of the stamp. A line too short to hold one is kept whole and so
    // shows up in the comparison.
    lines.push_back(line.size() > 14 ? line.substr(14) : line);
  }
  EXPECT_EQ(lines, (Lines{"[QVMEDIA INFO] QVMedia_set_trace begins...", "first"}));
  std::remove(path);
  // Back on for the fixture's tear-down, with the catcher kept from set-up.
  QVMedia_set_trace("/nonexistent-dir/mediaConsole.log", nullptr);
  TakeTrace();
}

}  // namespace
