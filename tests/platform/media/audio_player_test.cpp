#include <gtest/gtest.h>

#include "platform/foundation/files.h"
#include "platform/media/audio_player.h"
#include "platform/testing/harness.h"

namespace {

TEST(AudioPlayer, OpensOnlySoundFilesAndLogsPlaysAndStops) {
  testkit::Harness h;
  media::AudioPlayer::clearPlayLog();
  const std::string dir = foundation::files::tmpDir();
  const std::string wav = dir + "/tone.wav";
  const std::string text = dir + "/notes.wav";
  foundation::files::writeAtomic(wav, std::string("RIFF\x24\0\0\0WAVEfmt ", 16));
  foundation::files::writeAtomic(text, "not a sound");
  EXPECT_FALSE(media::AudioPlayer::withContentsOf(text));
  EXPECT_FALSE(media::AudioPlayer::withContentsOf(dir + "/missing.wav"));
  EXPECT_FALSE(media::AudioPlayer::withContentsOf(""));

  {
    auto player = media::AudioPlayer::withContentsOf(wav);
    ASSERT_TRUE(player);
    player->setNumberOfLoops(-1);
    player->play();
    EXPECT_TRUE(player->isPlaying());
    player->stop();
    player->stop();
    player->setNumberOfLoops(1);
    player->play();
  }  // let go while playing: it stops
  const std::vector<std::string> expected = {"play " + wav + " loops=-1", "stop " + wav, "play " + wav + " loops=1",
                                             "stop " + wav};
  EXPECT_EQ(media::AudioPlayer::playLog(), expected);
}

}  // namespace
