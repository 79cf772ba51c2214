#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

namespace {

class FinishListener : public media::AudioPlayerDelegate {
 public:
  void didFinishPlaying(media::AudioPlayer&, bool successfully) override { finished.push_back(successfully); }
  std::vector<bool> finished;
};

// A mono 8 kHz 16-bit WAV file of `samples` samples.
std::string waveOf(std::size_t samples) {
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  const auto bytes = static_cast<uint32_t>(samples * 2);
  return "RIFF" + le32(36 + bytes) + "WAVEfmt " + le32(16) + std::string("\1\0\1\0", 4) + le32(8000) + le32(16000) +
         std::string("\2\0\x10\0", 4) + "data" + le32(bytes) + std::string(bytes, '\x01');
}

TEST(AudioPlayer, ALastChunkOfOddSizeWithoutItsPadByteEndsTheFile) {
  testkit::Harness h;
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  const std::string path = foundation::files::tmpDir() + "/odd.wav";
  for (const std::string& tail : {"LIST" + le32(3) + "abc", "data" + le32(3) + "xyz"}) {
    foundation::files::writeAtomic(path, waveOf(8000) + tail);
    const auto player = media::AudioPlayer::withContentsOf(path);
    ASSERT_TRUE(player);
    EXPECT_GT(player->duration(), 0);
  }
}

TEST(AudioPlayer, APlayerWithADelegateFinishesAfterTheSoundAndItsSamplesReachTheSink) {
  testkit::Harness h;
  media::AudioPlayer::clearPlayLog();
  const std::string wav = foundation::files::tmpDir() + "/clip.wav";
  foundation::files::writeAtomic(wav, waveOf(12000));
  const auto listener = std::make_shared<FinishListener>();
  auto player = media::AudioPlayer::withContentsOf(wav);
  ASSERT_TRUE(player);
  EXPECT_DOUBLE_EQ(player->duration(), 1.5);
  player->setDelegate(listener);
  player->play();
  h.advance(1.49);
  EXPECT_TRUE(listener->finished.empty());
  h.advance(0.01);
  EXPECT_EQ(listener->finished, std::vector<bool>{true});
  EXPECT_FALSE(player->isPlaying());
  ASSERT_EQ(media::AudioPlayer::outputSink().size(), 1u);
  EXPECT_EQ(media::AudioPlayer::outputSink()[0], std::string(24000, '\x01'));

  // A stop before the end finishes nothing.
  player->play();
  h.advance(1);
  player->stop();
  h.advance(5);
  EXPECT_EQ(listener->finished.size(), 1u);
}

}  // namespace
