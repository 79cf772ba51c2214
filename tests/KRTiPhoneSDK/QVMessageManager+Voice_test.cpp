// Recording, playing and changing voice clips through the message manager, with the microphone
// fed from synthetic sound and the player's output in the sink.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/AMRPlayer.h"
#include "KRTiPhoneSDK/ClipRecorder.h"
#include "KRTiPhoneSDK/QVAmrCodec.h"
#include "KRTiPhoneSDK/QVDeviceDelegate.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "KRTiPhoneSDK/QVSountTouchConfig.h"
#include "platform/foundation/files.h"
#include "platform/media/audio_player.h"
#include "platform/media/audio_queue.h"
#include "tests/KRTiPhoneSDK/message_fixture.h"
#include "tests/KRTiPhoneSDK/voice_fixture.h"

namespace {

// Keeps the recording levels in the order they arrive, so a test can check a level against the one
// before it. It is made as a foundation object and handed to the facade as its delegate.
class LevelListener : public foundation::Object, public QVDeviceDelegate {
 public:
  void onRecordingAmplitude(double amplitude) override { levels.push_back(amplitude); }
  std::vector<double> levels;
};

// The arguments of one completion call. The body is null when a stop finds no recording to end.
struct VoiceResult {
  int64_t code = 0;
  std::string text;
  std::shared_ptr<QVVoiceMessageBody> body;
};

class VoiceClips : public MessageTest {
 protected:
  // The base fixture comes first. The encoder, the play log and the microphone source are static
  // state shared by the tests in this process, so they are set afresh here; the playing tests
  // count the player's outputs from zero.
  void SetUp() override {
    MessageTest::SetUp();
    voicetest::installClipEncoder();
    media::AudioPlayer::clearPlayLog();
    toneFrom(0.5);
  }
  void TearDown() override {
    // Drops the test's microphone source before the base fixture goes down, so that no later test
    // hears this one's tone.
    media::AudioInputQueue::resetForTest();
    MessageTest::TearDown();
    voicetest::uninstallClipEncoder();
  }

  QVMessageManagerImplement& manager() { return *facade().messageManagerImp(); }
  std::string path(const std::string& name) const { return foundation::files::tmpDir() + "/" + name; }

  // The microphone hears a 440 Hz tone of this peak (0: silence).
  void toneFrom(double peak) {
    // The lambda owns its sample position `at` and moves it on by each buffer's count. Successive
    // buffers therefore join into one continuous tone; starting each at zero could put a jump in
    // the wave at a buffer's edge. A new toneFrom call starts again from sample 0.
    media::AudioInputQueue::setSourceForTest([peak, at = std::size_t{0}](int16_t* samples, std::size_t count) mutable {
      const auto tone = voicetest::sine(440, peak, count, at);
      std::copy(tone.begin(), tone.end(), samples);
      at += count;
    });
  }
  std::shared_ptr<QVVoiceMessageBody> bodyAt(const std::string& name) {
    auto body = foundation::make<QVVoiceMessageBody>();
    body->setLocalPath(path(name));
    return body;
  }
  // The completion holds `results` by reference, so the vector must outlive any clock advance in
  // which a pending completion can still run.
  QVChatManager::VoiceCompletion into(std::vector<VoiceResult>& results) {
    return [&results](const QVError& error, const std::shared_ptr<QVVoiceMessageBody>& body) {
      results.push_back({error.errorCode(), error.errorDescription(), body});
    };
  }
  // Records for `seconds` and stops; the stop's result.
  VoiceResult record(const std::shared_ptr<QVVoiceMessageBody>& body, double seconds) {
    std::vector<VoiceResult> results;
    // Start and stop report into the same vector. The size check below therefore also proves that
    // the start's completion stayed silent, even when the start itself failed.
    manager().startVoiceRecording(body, into(results));
    h().advance(seconds);
    manager().stopVoiceRecording(into(results));
    // The result is due exactly half a second after the stop: nothing at 0.499 s, one entry a
    // millisecond later.
    h().advance(0.499);
    EXPECT_TRUE(results.empty());
    h().advance(0.001);
    EXPECT_EQ(results.size(), 1u);
    return results.empty() ? VoiceResult{} : results[0];
  }
};

// A buffer holds half a second, which is 25 frames of 13 bytes. In 2.2 s four buffers fill and the
// last 0.2 s is lost, so the file has 6 + 100 * 13 = 1306 bytes and the duration comes out as 2.
TEST_F(VoiceClips, ARecordingIsAnAmrFileOfThirteenByteFrames) {
  const auto body = bodyAt("clip.amr");
  const VoiceResult result = record(body, 2.2);
  EXPECT_EQ(result.code, 200);
  EXPECT_EQ(result.body, body);
  EXPECT_EQ(body->duration(), 2);
  const auto clip = foundation::files::read(body->localPath());
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->substr(0, 6), "#!AMR\n");
  EXPECT_EQ(clip->size(), 6u + 100 * 13) << "four half-second buffers; the one being filled is dropped";
  const auto wave = qvamr::decodeToWave(*clip);
  ASSERT_TRUE(wave);
  // A sine crosses zero twice a period, so 440 Hz gives 880 crossings a second. The offset leaves
  // the beginning of the decoded wave out of the count; 3200 bytes are 1600 16-bit samples, or 0.2
  // s at 8 kHz.
  EXPECT_NEAR(voicetest::zeroCrossingsPerSecond(voicetest::samplesOf(std::string_view(*wave).substr(48 + 3200))), 880, 40);
}

// A clip can be refused as too small although the recording itself worked. 45 frames (591 bytes)
// still give 170008, while the 50 frames (656 bytes) of a 1.2 s recording pass in other tests, so
// the limit lies between the two. A refused clip leaves the duration at 0.
TEST_F(VoiceClips, TheClipsSizeDecidesItsResultAndDuration) {
  const struct {
    const char* name;
    int frameBudget;
    double seconds;
    uint64_t size;
    int64_t code;
    int64_t duration;
  } cases[] = {
      {"one buffer", -1, 0.7, 6 + 25 * 13, 170008, 0},
      {"45 frames", 45, 1.2, 591, 170008, 0},
      {"100 frames", -1, 2.2, 1306, 200, 2},
      {"no encoder: the header only", -2, 1.2, 6, 170008, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // -2 is this table's own mark for "no encoder" and is not passed on. With -1 the frame count
    // is set by the full buffers alone; 45 cuts the 50 frames of a 1.2 s recording short.
    if (c.frameBudget == -2) {
      voicetest::uninstallClipEncoder();
    } else {
      voicetest::installClipEncoder(c.frameBudget);
    }
    // The cases share one file name, so the last one also shows that a recording replaces the old
    // content: 1306 bytes become the 6 of the bare header.
    const auto body = bodyAt("sized.amr");
    const VoiceResult result = record(body, c.seconds);
    EXPECT_EQ(foundation::files::size(body->localPath()), c.size);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(body->duration(), c.duration);
  }
}

// The time limit is reported through the start's completion, since no stop has been asked for. It
// has not fired at 60.0 s and must have by 60.5 s.
TEST_F(VoiceClips, SixtySecondsEndTheRecordingAndALaterStopFindsNothing) {
  std::vector<VoiceResult> started;
  const auto body = bodyAt("long.amr");
  manager().startVoiceRecording(body, into(started));
  h().advance(60.0);
  EXPECT_TRUE(started.empty());
  h().advance(0.5);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].code, 170006);
  EXPECT_EQ(started[0].body, body);
  EXPECT_GE(body->duration(), 59);
  EXPECT_LE(body->duration(), 60);
  const uint64_t size = foundation::files::size(body->localPath());
  h().advance(2);
  EXPECT_EQ(foundation::files::size(body->localPath()), size) << "the clip is closed";

  // The recording has already ended, so this stop gets 170007 and no body, and the start's
  // completion is not called a second time.
  std::vector<VoiceResult> stopped;
  manager().stopVoiceRecording(into(stopped));
  h().advance(0.5);
  ASSERT_EQ(stopped.size(), 1u);
  EXPECT_EQ(stopped[0].code, 170007);
  EXPECT_FALSE(stopped[0].body);
  EXPECT_EQ(started.size(), 1u);
}

TEST_F(VoiceClips, ASecondStartIsRefusedAndTheFirstRecordingGoesOn) {
  std::vector<VoiceResult> first;
  std::vector<VoiceResult> second;
  const auto body = bodyAt("first.amr");
  manager().startVoiceRecording(body, into(first));
  h().advance(0.6);
  // The refusal hands back the second body, not the one being recorded, and must come before a
  // file is created for it.
  const auto other = bodyAt("second.amr");
  manager().startVoiceRecording(other, into(second));
  h().advance(0.5);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].code, 170005);
  EXPECT_EQ(second[0].body, other);
  EXPECT_FALSE(foundation::files::exists(other->localPath()));
  std::vector<VoiceResult> stopped;
  manager().stopVoiceRecording(into(stopped));
  h().advance(0.5);
  ASSERT_EQ(stopped.size(), 1u);
  EXPECT_EQ(stopped[0].code, 200);
  // The first recording ran 0.6 + 0.5 = 1.1 s across the refused start, so it holds two full
  // buffers, or 50 frames.
  EXPECT_EQ(foundation::files::size(body->localPath()), 6u + 50 * 13);
  EXPECT_TRUE(first.empty()) << "the start's callback gives way to the stop's";
}

// Each report mixes 5% of the meter's amplitude with 95% of the level before. At amplitude 0.5 a
// level of 0.1 is followed by 0.025 + 0.095 = 0.12.
TEST_F(VoiceClips, TheLevelIsSmoothedFromTheMetersPeak) {
  const auto listener = foundation::make<LevelListener>();
  facade().setDelegate(listener);
  std::vector<VoiceResult> results;
  manager().startVoiceRecording(bodyAt("level.amr"), into(results));
  h().advance(0.5);  // the first buffer: peak -6 dB, amplitude 0.5
  const std::size_t before = listener->levels.size();
  h().advance(0.2);
  // At least 19 reports in 0.2 s means roughly one every 10 ms. The loop starts at `before + 1` so
  // that the level it compares with was also reported after the first buffer set the meter.
  ASSERT_GE(listener->levels.size(), before + 19);
  for (std::size_t i = before + 1; i < listener->levels.size(); ++i) {
    EXPECT_NEAR(listener->levels[i], 0.05 * 0.5 + 0.95 * listener->levels[i - 1], 1e-4);
  }
  // In silence it decays by 0.95 a report.
  toneFrom(0);
  // This takes the recording from 0.7 s to 1.3 s, past the buffer edge at 1.0 s. Until a buffer of
  // silence arrives the meter still shows the tone's peak, and the pure decay below would not
  // hold.
  h().advance(0.6);
  const std::size_t quiet = listener->levels.size();
  h().advance(0.1);
  for (std::size_t i = quiet + 1; i < listener->levels.size(); ++i) {
    EXPECT_NEAR(listener->levels[i], 0.95 * listener->levels[i - 1], 1e-6);
  }
  EXPECT_NEAR(manager().lowPassResults(), listener->levels.back(), 1e-12);
  // A stop without a completion is allowed. The count is taken straight after it, so the reports
  // must end with the call itself and not half a second later.
  manager().stopVoiceRecording(nullptr);
  const std::size_t stopped = listener->levels.size();
  h().advance(1);
  EXPECT_EQ(listener->levels.size(), stopped);
}

TEST_F(VoiceClips, AFailedQueueStartLeavesNoFileAndEndsAsNoFile) {
  // Makes the next queue start fail with -50. The failure shows only at the stop, as 170011, and
  // the file for the clip must be gone by then.
  media::AudioInputQueue::failNextForTest("start", -50);
  const auto body = bodyAt("never.amr");
  EXPECT_EQ(record(body, 1).code, 170011);
  EXPECT_FALSE(foundation::files::exists(body->localPath()));
  // A body without a path records nowhere.
  EXPECT_EQ(record(foundation::make<QVVoiceMessageBody>(), 1.0).code, 170011);
}

TEST_F(VoiceClips, AQueueThatFailsToStopStillEndsTheRecordingWithItsFileClosed) {
  const auto body = bodyAt("stuck.amr");
  std::vector<VoiceResult> results;
  manager().startVoiceRecording(body, into(results));
  h().advance(1.2);
  // The queue refuses to stop, yet the recorder must finish as usual: the two full buffers of 1.2
  // s are kept, and the size stays the same two seconds later because nothing more is written.
  media::AudioInputQueue::failNextForTest("stop", -66680);
  manager().stopVoiceRecording(into(results));
  h().advance(0.5);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].code, 200);
  const uint64_t size = foundation::files::size(body->localPath());
  EXPECT_EQ(size, 6u + 50 * 13);
  h().advance(2);
  EXPECT_EQ(foundation::files::size(body->localPath()), size);
  // A recorder still busy would add a 170005 to the same vector within this half second, so an
  // unchanged count of one shows that the new start was accepted.
  manager().startVoiceRecording(bodyAt("next.amr"), into(results));
  h().advance(0.5);
  EXPECT_EQ(results.size(), 1u) << "the recorder is idle again: no 170005";
  manager().stopVoiceRecording(nullptr);
}

// A status whose four bytes are all printable is shown as characters: 0x66 0x6d 0x74 0x3f reads
// 'fmt?'. Others are shown as a decimal number when small, like -50, and in hex when large:
// -300000 is 0xfffb6c20 in 32 bits.
TEST(ClipRecorderErrors, StatusesPrintAsCodesNumbersOrHex) {
  EXPECT_EQ(ClipRecorder::errorLine("AudioQueueStart failed", 0x666d743f), "Error: AudioQueueStart failed ('fmt?')\n");
  EXPECT_EQ(ClipRecorder::errorLine("AudioQueueNewInput failed", -50), "Error: AudioQueueNewInput failed (-50)\n");
  EXPECT_EQ(ClipRecorder::errorLine("AudioQueueStart failed", -300000), "Error: AudioQueueStart failed (0xfffb6c20)\n");
}

TEST_F(VoiceClips, PlayingDecodesTheClipAndReportsItsEnd) {
  const auto body = bodyAt("play.amr");
  // 8000 samples are one second at 8 kHz, which decodes to 16000 bytes of 16-bit sound and sets
  // the end checked below at 1.0 s after the second play.
  foundation::files::writeAtomic(body->localPath(), *qvamr::encodePcm(voicetest::bytesOf(voicetest::sine(300, 0.5, 8000))));
  std::vector<int64_t> firstResults;
  std::vector<int64_t> results;
  manager().playVoiceMessage(body, [&](const QVError& error) { firstResults.push_back(error.errorCode()); });
  h().advance(0.4);
  manager().playVoiceMessage(body, [&](const QVError& error) { results.push_back(error.errorCode()); });
  // Both plays leave an output, the replaced one too, so the second play is at index 1.
  ASSERT_EQ(media::AudioPlayer::outputSink().size(), 2u);
  EXPECT_EQ(media::AudioPlayer::outputSink()[1].size(), 16000u);
  EXPECT_TRUE(foundation::files::exists(foundation::files::tmpDir() + "/tempPlaying.wav"));
  h().advance(0.99);
  EXPECT_TRUE(results.empty());
  h().advance(0.01);
  EXPECT_EQ(results, std::vector<int64_t>{200});
  EXPECT_TRUE(firstResults.empty()) << "the replaced play is stopped silently";

  // A stopped play calls nothing.
  manager().playVoiceMessage(body, [&](const QVError& error) { results.push_back(error.errorCode()); });
  // The wait below is longer than the one-second clip, so a completion that survived the stop
  // would show up as a second result.
  EXPECT_TRUE(manager().stopPlayingVoiceMessage());
  h().advance(3);
  EXPECT_EQ(results.size(), 1u);
}

// The same clip goes through two separate paths, the manager's audio player and the streaming
// player's output queue, and both must produce the same bytes. The played list is static and is
// cleared first, so that it holds this one play.
TEST_F(VoiceClips, TheStreamingPlayerPlaysARecordedClipAsTheManagerDoes) {
  const auto body = bodyAt("recorded.amr");
  ASSERT_EQ(record(body, 1.2).code, 200);
  manager().playVoiceMessage(body, nullptr);
  ASSERT_EQ(media::AudioPlayer::outputSink().size(), 1u);
  const std::string byManager = media::AudioPlayer::outputSink()[0];
  ASSERT_FALSE(byManager.empty());

  media::AudioOutputQueue::clearPlayedForTest();
  AMRPlayer player;
  ASSERT_TRUE(player.startPlay(body->localPath()));
  h().advance(3);
  ASSERT_EQ(media::AudioOutputQueue::playedForTest().size(), 1u);
  EXPECT_EQ(media::AudioOutputQueue::playedForTest()[0], byManager);
}

// A missing file gives 170011 after the usual half second. A file that is not AMR gives neither
// sound nor a completion, so a caller can't count on being called back for every play.
TEST_F(VoiceClips, AMissingClipIsReportedAndOneThatIsNotAmrIsNot) {
  std::vector<int64_t> results;
  manager().playVoiceMessage(bodyAt("missing.amr"), [&](const QVError& error) { results.push_back(error.errorCode()); });
  h().advance(0.499);
  EXPECT_TRUE(results.empty());
  h().advance(0.001);
  EXPECT_EQ(results, std::vector<int64_t>{170011});
  const auto text = bodyAt("text.amr");
  foundation::files::writeAtomic(text->localPath(), "hello, not a clip");
  manager().playVoiceMessage(text, [&](const QVError& error) { results.push_back(error.errorCode()); });
  h().advance(5);
  EXPECT_EQ(results.size(), 1u);
  EXPECT_TRUE(media::AudioPlayer::outputSink().empty());
}

// Pitch is in semitones: 12 doubles 300 Hz to 600 Hz, which makes 1200 zero crossings a second.
// The length must not shrink with it: 16000 samples are 2 s, or 100 frames, with one frame of
// tolerance.
TEST_F(VoiceClips, AVoiceChangeWritesAnOctaveHigherClipOfTheSameLength) {
  const std::string source = path("voice.amr");
  foundation::files::writeAtomic(source, *qvamr::encodePcm(voicetest::bytesOf(voicetest::sine(300, 0.5, 16000))));
  auto config = foundation::make<QVSountTouchConfig>();
  config->setSrcVoice(source);
  config->setDstVoice(path("changed.amr"));
  config->setPitch(12);
  std::vector<int64_t> codes;
  manager().changeVoiceWithSoundConfig(config, [&](const QVError& error, const std::shared_ptr<QVSountTouchConfig>& got) {
    EXPECT_EQ(got, config);
    codes.push_back(error.errorCode());
  });
  // The change has no fixed finishing time, so the test waits for the completion instead of
  // advancing the clock by a set amount.
  ASSERT_TRUE(h().pumpUntil([&] { return !codes.empty(); }, 10));
  EXPECT_EQ(codes, std::vector<int64_t>{200});
  const auto changed = foundation::files::read(config->dstVoice());
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->substr(0, 6), "#!AMR\n");
  EXPECT_EQ((changed->size() - 6) % 13, 0u);
  EXPECT_NEAR(static_cast<double>((changed->size() - 6) / 13), 100.0, 1.0);
  const auto wave = qvamr::decodeToWave(*changed);
  ASSERT_TRUE(wave);
  EXPECT_NEAR(voicetest::zeroCrossingsPerSecond(voicetest::samplesOf(std::string_view(*wave).substr(48 + 3200))), 1200, 80);
}

TEST_F(VoiceClips, VoiceChangesAreRefusedWithTheirReasons) {
  const std::string source = path("src.amr");
  // 3200 bytes of silence encode to a valid short clip of 1600 samples, so the cases that use it
  // fail for their own reason and not because of the source.
  foundation::files::writeAtomic(source, *qvamr::encodePcm(std::string(3200, '\0')));
  foundation::files::writeAtomic(path("plain.txt"), "no clip here");
  const auto config = [&](std::string src, std::string dst, int32_t pitch) {
    auto made = foundation::make<QVSountTouchConfig>();
    made->setSrcVoice(std::move(src));
    made->setDstVoice(std::move(dst));
    made->setPitch(pitch);
    return made;
  };
  // Three of the refusals share the code 170002, so only the text tells them apart.
  const struct {
    const char* name;
    std::shared_ptr<QVSountTouchConfig> config;
    int64_t code;
    const char* text;
  } cases[] = {
      {"no target", config(source, "", 3), 170002, "源或目标声音文件为空"},
      {"no source file", config(path("gone.amr"), path("out.amr"), 3), 170011, "源文件不存在"},
      {"nothing to change", config(source, path("out.amr"), 0), 170002, "转换声音配置为空"},
      {"not a clip", config(path("plain.txt"), path("out.amr"), 3), 170002, "arm数据为空"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<QVError> errors;
    manager().changeVoiceWithSoundConfig(c.config, [&](const QVError& error, const std::shared_ptr<QVSountTouchConfig>&) {
      errors.push_back(error);
    });
    h().advance(0.5);
    ASSERT_TRUE(h().pumpUntil([&] { return !errors.empty(); }, 10));
    EXPECT_EQ(errors[0].errorCode(), c.code);
    EXPECT_EQ(errors[0].errorDescription(), c.text);
  }
  // Three of the cases name out.amr as their target; a refused change must not leave even an empty
  // file there.
  EXPECT_FALSE(foundation::files::exists(path("out.amr")));
}

}  // namespace
