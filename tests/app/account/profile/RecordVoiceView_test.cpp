/*
 * Checks the voice overlay from press to saved MP3, and the converter behind it. A press starts
 * the recorder, which writes a CAF file; ending the take converts that to an MP3, and saving hands
 * its path and seconds to the callback. A simulated microphone and the test clock make lengths
 * exact, while play logs show which player was used. The converter tests build CAF files by hand
 * to reach headers that the overlay itself doesn't produce.
 */
#include "app/account/profile/RecordVoiceView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "app/account/profile/VoiceMp3.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/files.h"
#include "platform/foundation/notification_center.h"
#include "platform/media/caf_file.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "tests/app/account/mp3_reader.h"
#include "tests/app/shell/screen_fixture.h"

namespace {

// The microphone hears a 440 Hz tone.
void feedTone() {
  // Samples come in left and right pairs, so the phase moves on once per pair, about 25 pairs to a
  // period at 11025 Hz. The lambda keeps the phase between calls, which makes the tone run on
  // unbroken from buffer to buffer.
  media::AudioInputQueue::setSourceForTest([phase = 0.0](std::int16_t* samples, std::size_t count) mutable {
    for (std::size_t i = 0; i + 1 < count; i += 2) {
      const auto value = static_cast<std::int16_t>(8000 * std::sin(phase));
      samples[i] = value;
      samples[i + 1] = value;
      phase += 2 * M_PI * 440 / 11025;
    }
  });
}

// The tone is in place before an overlay opens, and both play logs start empty, so that a test
// reads its own entries.
class RecordVoice : public Screens {
 protected:
  void SetUp() override {
    feedTone();
    media::AudioPlayer::clearPlayLog();
    media::MoviePlayer::clearPlayLog();
  }
  void TearDown() override { media::AudioInputQueue::resetForTest(); }

  std::shared_ptr<RecordVoiceView> open() {
    return RecordVoiceView::ShowRecordVoiceView([this](const std::string& path, int seconds) {
      // Keeps the last result and counts the calls, so a test can tell no save from a repeated
      // one.
      saved = {path, seconds};
      ++saves;
    });
  }

  // Press and release are separate, which lets the clock run while the button is held.
  static void press(const std::shared_ptr<ui::Button>& button) { button->sendActions(ui::ControlEvent::TouchDown); }
  static void release(const std::shared_ptr<ui::Button>& button) {
    button->sendActions(ui::ControlEvent::TouchUpInside);
  }

  std::optional<std::pair<std::string, int>> saved;
  int saves = 0;
};

TEST_F(RecordVoice, HoldingCountsFromOneAndTheTakeEndsAtTwentySecondsOfSound) {
  auto view = open();
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->recordPanel()->isHidden());
  press(view->btnDown());
  EXPECT_EQ(view->labelTime()->text(), "00:01:00");
  h.advance(18.5);
  // The first tick falls at once and one more each second, so after 18.5 s the count is 1 + 18 =
  // 19.
  EXPECT_EQ(view->labelTime()->text(), "00:19:00");
  EXPECT_TRUE(view->resultPanel()->isHidden());
  h.advance(1.0);
  EXPECT_EQ(view->labelTime()->text(), "00:20:00");
  EXPECT_FALSE(view->resultPanel()->isHidden());  // the finger is still down
  h.advance(5.0);
  EXPECT_EQ(view->labelTime()->text(), "00:20:00");
  release(view->btnDown());

  const std::string caf = foundation::files::read(RecordVoiceView::recordedFilePath()).value_or("");
  const auto layout = media::caf::parse(caf, caf.size());
  ASSERT_TRUE(layout);
  // 20 s at 11025 frames of 4 bytes (two 16-bit channels) make 882000 bytes. The button was held
  // for 24.5 s, which would give 1080450.
  EXPECT_EQ(layout->dataBytes, 20u * 11025 * 4) << "the recorder stops at the limit, not at the release";

  const auto mp3 = decodeMp3(RecordVoiceView::mp3FilePath());
  ASSERT_TRUE(mp3.opened);
  EXPECT_EQ(mp3.rate, 11025);
  EXPECT_EQ(mp3.channels, 2);
  // An MP3 is made of whole frames, so its length comes only near that of the take.
  EXPECT_NEAR(mp3.seconds(), 20.0, 0.05);

  h.tap(view->btnSave());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->first, RecordVoiceView::mp3FilePath());
  EXPECT_EQ(saved->second, 20);
  h.advance(0.3);
  EXPECT_FALSE(ui::Application::shared().keyWindow()->viewWithTag(RecordVoiceView::kOverlayTag));
}

TEST_F(RecordVoice, ATakeOfOneSecondOrLessIsRefusedWithANotice) {
  auto view = open();
  press(view->btnDown());
  // Exactly one second is still too short. The counter goes back to zero, the record panel stays
  // and no MP3 is left.
  h.advance(1.0);
  release(view->btnDown());
  EXPECT_EQ(view->labelTime()->text(), "00:00:00");
  EXPECT_FALSE(view->recordPanel()->isHidden());
  EXPECT_TRUE(h.exists(testkit::byText(RecordVoiceView::kTooShortText)));
  EXPECT_FALSE(foundation::files::exists(RecordVoiceView::mp3FilePath()));
  h.advance(2.5);
  EXPECT_FALSE(h.exists(testkit::byText(RecordVoiceView::kTooShortText)));

  // Saving with nothing converted just closes.
  view->btnSaveClicked();
  EXPECT_EQ(saves, 0);
}

TEST_F(RecordVoice, AnExistingVoiceOpensOnItsResultAndStreamsUntilANewTakeReplacesIt) {
  auto user = UserModel::sharedInstance();
  user->setVoiceUrl("http://voice.example/7.mp3");
  user->setVoiceDuration(7);
  // The stored voice has to be in the user model before the overlay opens, as that decides which
  // panel it starts on.
  UserModel::reloadWithModel(*user);
  auto view = open();
  EXPECT_FALSE(view->resultPanel()->isHidden());
  EXPECT_EQ(view->labelTime()->text(), "00:07:00");
  EXPECT_TRUE(h.exists(testkit::byImage("close_voice")));
  h.tap(view->btnPlay());
  EXPECT_TRUE(view->btnPlay()->isSelected());
  EXPECT_EQ(media::MoviePlayer::playLog(), std::vector<std::string>{"play http://voice.example/7.mp3"});
  view->voicePlayer()->finish();  // the end of the stream presses the button again
  EXPECT_FALSE(view->btnPlay()->isSelected());

  h.tap(view->btnAgain());
  press(view->btnDown());
  h.advance(3.2);
  release(view->btnDown());
  // The new take replaces the old voice: from here on play uses the local file through
  // AudioPlayer, where the stored voice was streamed through MoviePlayer.
  EXPECT_NEAR(decodeMp3(RecordVoiceView::mp3FilePath()).seconds(), 3.2, 0.11);
  h.tap(view->btnPlay());
  ASSERT_TRUE(view->player());
  EXPECT_TRUE(view->player()->isPlaying());
  EXPECT_FLOAT_EQ(view->player()->volume(), 5.0f);
  h.tap(view->btnPlay());
  // A second tap pauses the local file.
  EXPECT_EQ(media::AudioPlayer::playLog().back(), "pause " + RecordVoiceView::mp3FilePath());
  h.tap(view->btnSave());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->second, 4);  // whole ticks: at once, then at 1, 2 and 3 s
}

TEST_F(RecordVoice, ASecondOverlayReplacesTheFirstAndTheBackgroundStopsStreaming) {
  auto user = UserModel::sharedInstance();
  user->setVoiceUrl("http://voice.example/7.mp3");
  UserModel::reloadWithModel(*user);
  auto first = open();
  auto second = open();
  // Opening again removes the earlier overlay from the window, so two can't be on screen together.
  EXPECT_FALSE(first->superview());
  ASSERT_TRUE(second->superview());
  h.tap(second->btnPlay());
  foundation::NotificationCenter::defaultCenter().post(kNotificationGoToBackground);
  EXPECT_FALSE(second->btnPlay()->isSelected());
  // Going to the background drops the stream's player altogether and resets the button.
  EXPECT_FALSE(second->voicePlayer());
  EXPECT_EQ(media::MoviePlayer::playLog().back(), "stop http://voice.example/7.mp3");
}

class VoiceMp3 : public Screens {};

// The old target file is removed even though there is nothing to convert. Otherwise an earlier
// voice could pass for the new take.
TEST_F(VoiceMp3, AMissingTakeIsNotConvertedAndAnOldMp3IsGone) {
  const std::string mp3 = foundation::files::documentsDir() + "/old.mp3";
  ASSERT_TRUE(foundation::files::writeAtomic(mp3, "ID3 old"));
  EXPECT_EQ(voice_mp3::audioPCMtoMP3(foundation::files::documentsDir() + "/none.caf", mp3),
            voice_mp3::Conversion::NoRecording);
  EXPECT_FALSE(foundation::files::exists(mp3));
}

TEST_F(VoiceMp3, TheSamplesAreFoundByTheHeaderNotByAFixedOffset) {
  // One second of mono big-endian PCM behind a "free" chunk of 5000 bytes.
  const media::caf::Description desc{8000.0, media::caf::kLinearPcm, 0, 2, 1, 1, 16};
  std::string head = media::caf::header(desc);
  // File header 8, chunk header 12 and description 32 bytes: the data chunk starts at 52. The free
  // chunk is spliced in there, which pushes the samples 5012 bytes further back.
  const std::size_t dataChunk = 8 + 12 + 32;
  // A chunk's size is a big-endian 64-bit number: six zero bytes, then 0x1388, which is 5000.
  std::string freeChunk = std::string("free") + std::string(6, '\0') + '\x13' + '\x88' + std::string(5000, '\0');
  std::string samples;
  for (int i = 0; i < 8000; ++i) {
    const auto value = static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * 300 * i / 8000.0));
    // High byte first, as big-endian PCM requires: 6000 is 0x1770 and is stored as 0x17, 0x70.
    samples.push_back(static_cast<char>((value >> 8) & 0xff));
    samples.push_back(static_cast<char>(value & 0xff));
  }
  const std::string file = head.substr(0, dataChunk) + freeChunk + head.substr(dataChunk) + samples;
  const std::string caf = foundation::files::documentsDir() + "/padded.caf";
  const std::string mp3 = foundation::files::documentsDir() + "/padded.mp3";
  ASSERT_TRUE(foundation::files::writeAtomic(caf, file));
  ASSERT_EQ(voice_mp3::audioPCMtoMP3(caf, mp3), voice_mp3::Conversion::Converted);
  const auto decoded = decodeMp3(mp3);
  ASSERT_TRUE(decoded.opened);
  EXPECT_EQ(decoded.channels, 1);
  EXPECT_NEAR(decoded.seconds(), 1.0, 0.02);

  ASSERT_TRUE(foundation::files::writeAtomic(caf, "not a recording at all"));
  // A file that exists but has no CAF header is told apart from a missing one, and the MP3
  // converted just before is gone.
  EXPECT_EQ(voice_mp3::audioPCMtoMP3(caf, mp3), voice_mp3::Conversion::NotLinearPcm);
  EXPECT_FALSE(foundation::files::exists(mp3));
}

TEST_F(VoiceMp3, ASampleRateNoRecorderGivesIsRefusedBeforeTheEncoderSeesIt) {
  const std::string caf = foundation::files::documentsDir() + "/rate.caf";
  const std::string mp3 = foundation::files::documentsDir() + "/rate.mp3";
  // 2^32 wraps to 0 if it is cut to 32 bits, 192001 lies just past 192000, and NaN answers false
  // to a plain "greater than" test, so each value catches a different kind of careless check.
  for (const double rate : {1e300, 4294967296.0, 192001.0, std::nan("")}) {
    const media::caf::Description desc{rate, media::caf::kLinearPcm, 0, 2, 1, 1, 16};
    // The description is that of valid mono PCM and there is silence to encode, which leaves the
    // rate as the reason for the refusal.
    ASSERT_TRUE(foundation::files::writeAtomic(caf, media::caf::header(desc) + std::string(4000, '\0')));
    EXPECT_EQ(voice_mp3::audioPCMtoMP3(caf, mp3), voice_mp3::Conversion::NotLinearPcm) << rate;
    EXPECT_FALSE(foundation::files::exists(mp3));
  }
}

}  // namespace
