#include "platform/media/video_asset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/foundation/files.h"
#include "platform/testing/harness.h"

namespace {

std::string be32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}
std::string box(const std::string& type, const std::string& body) {
  return be32(static_cast<uint32_t>(8 + body.size())) + type + body;
}
// A track header (version 0) with the matrix's a, b, c, d and a size, in 16.16.
std::string tkhd(int32_t a, int32_t b, int32_t c, int32_t d, uint32_t width, uint32_t height) {
  std::string body(4 + 20 + 8 + 8, '\0');
  for (int32_t v : {a, b, 0, c, d, 0, 0, 0, 0x40000000}) body += be32(static_cast<uint32_t>(v));
  return box("tkhd", body + be32(width << 16) + be32(height << 16));
}
std::string track(const std::string& handler, const std::string& header) {
  const std::string hdlr = box("hdlr", std::string(8, '\0') + handler + std::string(12, '\0'));
  return box("trak", header + box("mdia", hdlr));
}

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

TEST(VideoAsset, ExportsMoviesThroughAndNothingElse) {
  testkit::Harness h;
  const std::string movie = box("moov", track("vide", tkhd(0x10000, 0, 0, 0x10000, 640, 480)));
  const std::string sound = box("moov", track("soun", tkhd(0x10000, 0, 0, 0x10000, 0, 0)));
  const std::string dir = h.sandboxRoot();
  ASSERT_TRUE(foundation::files::writeAtomic(dir + "/movie.mov", movie));
  ASSERT_TRUE(foundation::files::writeAtomic(dir + "/sound.m4a", sound));
  EXPECT_TRUE(media::VideoAsset::exportMovie(dir + "/movie.mov", dir + "/out.mp4"));
  EXPECT_EQ(foundation::files::read(dir + "/out.mp4"), movie);
  EXPECT_FALSE(media::VideoAsset::exportMovie(dir + "/sound.m4a", dir + "/sound.mp4"));
  EXPECT_FALSE(foundation::files::exists(dir + "/sound.mp4"));
  EXPECT_FALSE(media::VideoAsset::exportMovie(dir + "/movie.mov", dir + "/no/such/folder/out.mp4"));
}

}  // namespace
