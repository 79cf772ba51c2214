#include "platform/media/video_asset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/platform/media/movie_boxes.h"

namespace {

using testmovie::be32;
using testmovie::box;
using testmovie::tkhd;
using testmovie::track;

TEST(VideoAsset, ReadsTheFirstVideoTracksMatrixAndSize) {
  const int32_t one = 0x10000;
  const std::string movie = box("ftyp", "isom") +
                            box("moov", track("soun", tkhd(one, 0, 0, one, 0, 0)) +
                                            track("vide", tkhd(0, one, -one, 0, 640, 480)) +
                                            track("vide", tkhd(one, 0, 0, one, 320, 240)));
  const auto video = media::VideoAsset::firstVideoTrackOf(movie);
  ASSERT_TRUE(video);
  EXPECT_EQ(video->a, 0);
  EXPECT_EQ(video->b, 1);
  EXPECT_EQ(video->c, -1);
  EXPECT_EQ(video->d, 0);
  EXPECT_EQ(video->naturalWidth, 640);
  EXPECT_EQ(video->naturalHeight, 480);
}

TEST(VideoAsset, FindsNoTrackInSoundOnlyTruncatedOrForeignFiles) {
  const std::string sound = box("moov", track("soun", tkhd(0x10000, 0, 0, 0x10000, 0, 0)));
  std::string truncated = box("moov", track("vide", tkhd(0x10000, 0, 0, 0x10000, 640, 480)));
  truncated.resize(truncated.size() - 10);
  std::string oversized = be32(0xffffff00) + "moov";
  for (const std::string& bytes : {sound, truncated, oversized, std::string("not a movie at all")}) {
    EXPECT_FALSE(media::VideoAsset::firstVideoTrackOf(bytes));
  }
  EXPECT_FALSE(media::VideoAsset::firstVideoTrack("/nonexistent/clip.mp4"));
}

}  // namespace
