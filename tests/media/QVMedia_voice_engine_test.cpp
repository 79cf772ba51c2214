/*
 * Runs the audio calls of the C API against the engine that createVoiceEngine builds, with no
 * recording fake in between. The fixture installs the environment and the factory before a test
 * creates the engine, and closes the engine before it takes them away. One test follows a channel
 * from codec list to deletion, the other watches the recording status while two channels start and
 * stop sending. Codec records come from the engine's own list and are handed back to choose what a
 * channel sends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/QVMedia.h"
#include "media/engine/interface/engine_factory.h"
#include "media/engine/voice/environment.h"
#include "media/engine/voice/voice_engine_impl.h"

// The media C API over the real voice engine, as call control drives it.
class QVMediaVoiceEngineTest : public ::testing::Test {
 protected:
  // The factory pair has a creator for voice and null for video, which is why QVMedia_init_video
  // answers QVMEDIA_ENGINE_NOT_BUILT in the test below.
  void SetUp() override {
    mediaengine::Environment environment;
    environment.bindAddress = "127.0.0.1";
    mediaengine::setEnvironment(environment);
    mediaengine::setEngineFactory({mediaengine::createVoiceEngine, nullptr});
  }
  // Closing the engine here also covers a test that an ASSERT ended early. After a full run it is
  // a second close, which must do no harm.
  void TearDown() override {
    QVMedia_uninit_audio();
    mediaengine::setEngineFactory({});
    mediaengine::setEnvironment({});
  }
};

TEST_F(QVMediaVoiceEngineTest, StartsListsCodecsAndRunsAChannel) {
  ASSERT_EQ(QVMedia_init_audio(), 0);
  EXPECT_EQ(QVMedia_init_audio(), 1) << "already created";
  EXPECT_EQ(QVMedia_init_video(), QVMEDIA_ENGINE_NOT_BUILT) << "a build with voice only";
  EXPECT_EQ(QVMedia_get_recording_status(), 0) << "no call's audio is captured";

  const int count = QVMedia_num_of_supported_codecs_audio();
  ASSERT_EQ(count, 5);
  std::vector<mediaengine::CodecInst> codecs(static_cast<size_t>(count));
  ASSERT_EQ(QVMedia_get_supported_codecs_audio(codecs.data()), 0);
  std::vector<std::string> names;
  for (const auto& codec : codecs) names.emplace_back(codec.plname);
  EXPECT_EQ(names, (std::vector<std::string>{"PCMU", "PCMA", "G729", "AMR", "telephone-event"}));
  EXPECT_EQ(codecs[2].pltype, 18);
  EXPECT_EQ(codecs[3].pltype, 105);
  EXPECT_EQ(codecs[3].rate, 12200);

  int channel = -1;
  ASSERT_EQ(QVMedia_audio_create_channel(channel, false), 0);
  ASSERT_GE(channel, 0);
  EXPECT_EQ(QVMedia_set_send_codec_audio(channel, codecs[2]), 0);
  // The record is a copy of a listed codec with name and payload type changed to one the engine
  // doesn't list, so the refusal is due to these two fields.
  mediaengine::CodecInst silk = codecs[0];
  std::strcpy(silk.plname, "SILK");
  silk.pltype = 111;
  EXPECT_EQ(QVMedia_set_send_codec_audio(channel, silk), -1);
  EXPECT_EQ(QVMedia_set_VAD_status(channel, 3, true), 0);
  EXPECT_EQ(QVMedia_send_dtmf(channel, 'A'), QVMEDIA_BAD_DTMF);
  EXPECT_EQ(QVMedia_set_NsStatus(true, 2), 0);
  EXPECT_EQ(QVMedia_set_EcStatus(true, 4), 0);
  EXPECT_EQ(QVMedia_set_AgcStatus(true, 3), 0);
  EXPECT_EQ(QVMedia_set_mute_status(true), 0);
  bool muted = false;
  EXPECT_EQ(QVMedia_get_mute_status(muted), 0);
  EXPECT_TRUE(muted);
  EXPECT_EQ(QVMedia_set_packet_timeout_noti(channel, 20), 0);

  QVMediaStatistics statistics{};
  EXPECT_EQ(QVMedia_get_media_statistics(-1, false, statistics), -1);
  EXPECT_EQ(QVMedia_get_media_statistics(channel, false, statistics), 0);
  EXPECT_EQ(statistics.packetsReceived, 0u);

  ASSERT_EQ(QVMedia_delete_channel(channel, false), 0);
  EXPECT_EQ(channel, -1);
  EXPECT_EQ(QVMedia_uninit_audio(), 0);
}

TEST_F(QVMediaVoiceEngineTest, RecordingIsOnWhileAChannelSendsOnly) {
  ASSERT_EQ(QVMedia_init_audio(), 0);
  std::vector<mediaengine::CodecInst> codecs(static_cast<size_t>(QVMedia_num_of_supported_codecs_audio()));
  ASSERT_EQ(QVMedia_get_supported_codecs_audio(codecs.data()), 0);
  int first = -1, second = -1;
  ASSERT_EQ(QVMedia_audio_create_channel(first, false), 0);
  ASSERT_EQ(QVMedia_audio_create_channel(second, false), 0);
  for (const int channel : {first, second}) {
    ASSERT_EQ(QVMedia_set_send_codec_audio(channel, codecs[0]), 0);
    // Two ports a channel keep the destinations apart: channel 0 would get 40000 and channel 1
    // would get 40002.
    ASSERT_EQ(QVMedia_audio_set_send_destination(channel, 40000 + 2 * channel, "127.0.0.1", 0, 0), 0);
  }
  EXPECT_EQ(QVMedia_get_recording_status(), 0);
  ASSERT_EQ(QVMedia_audio_start_send(first), 0);
  EXPECT_EQ(QVMedia_get_recording_status(), 1);
  ASSERT_EQ(QVMedia_audio_start_send(second), 0);
  ASSERT_EQ(QVMedia_audio_stop_send(first), 0);
  EXPECT_EQ(QVMedia_get_recording_status(), 1) << "the second call still sends";
  // The channel is deleted while it still sends, without a stop before it, so the deletion itself
  // has to end the recording.
  ASSERT_EQ(QVMedia_delete_channel(second, false), 0);
  EXPECT_EQ(QVMedia_get_recording_status(), 0) << "the last sender went with its channel";
  ASSERT_EQ(QVMedia_delete_channel(first, false), 0);
  EXPECT_EQ(QVMedia_uninit_audio(), 0);
}
