#include "platform/media/system_sound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/shared.h"

namespace {

class SystemSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("system_sound_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(folder);
    path = (folder / "ding.mp3").string();
    std::ofstream(path) << "not decoded";
  }
  void TearDown() override {
    foundation::resetShared();
    std::filesystem::remove_all(folder);
  }

  std::filesystem::path folder;
  std::string path;
};

TEST_F(SystemSoundTest, AMissingFileMakesNoSoundAndPlaysNothing) {
  const auto id = media::SystemSound::create((folder / "missing.mp3").string());
  EXPECT_EQ(id, media::kNoSystemSound);
  media::SystemSound::play(id);
  EXPECT_TRUE(media::SystemSound::plays().empty());
}

TEST_F(SystemSoundTest, EachPlayOfALiveSoundIsRecordedUntilItIsDisposed) {
  const auto id = media::SystemSound::create(path);
  ASSERT_NE(id, media::kNoSystemSound);
  media::SystemSound::play(id);
  media::SystemSound::play(id);
  media::SystemSound::dispose(id);
  media::SystemSound::play(id);
  EXPECT_FALSE(media::SystemSound::isLive(id));
  ASSERT_EQ(media::SystemSound::plays().size(), 2u);
  EXPECT_EQ(media::SystemSound::plays()[0].path, path);
  EXPECT_EQ(media::SystemSound::playCount("ding.mp3"), 2u);
}

TEST_F(SystemSoundTest, TwoSoundsOfOneFileHaveTheirOwnIds) {
  const auto first = media::SystemSound::create(path);
  const auto second = media::SystemSound::create(path);
  EXPECT_NE(first, second);
  media::SystemSound::dispose(first);
  media::SystemSound::play(second);
  EXPECT_EQ(media::SystemSound::playCount("ding.mp3"), 1u);
}

TEST_F(SystemSoundTest, AResetForgetsSoundsAndPlays) {
  const auto id = media::SystemSound::create(path);
  media::SystemSound::play(id);
  foundation::resetShared();
  EXPECT_TRUE(media::SystemSound::plays().empty());
  EXPECT_FALSE(media::SystemSound::isLive(id));
}

}  // namespace
