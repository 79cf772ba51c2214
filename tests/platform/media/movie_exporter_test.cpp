/*
 * Exports movies written by the fixture and probes the results for size, codecs, pixel shape and
 * turn. Sources and results lie in the harness's sandbox, and the tests with tables reuse the same
 * two file names, so each case writes over the last one's files. The sizes expected follow from a
 * box of 640 by 480 that shrinks a movie but does not enlarge it.
 */
#include "platform/media/movie_exporter.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/files.h"
#include "platform/media/video_asset.h"
#include "platform/testing/harness.h"
#include "tests/platform/media/movie_fixture.h"

namespace {

class MovieExport : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return h.sandboxRoot() + "/" + name; }

  testkit::Harness h;
};

TEST_F(MovieExport, AWideMovieComesOutInsideTheBoxWithItsAspectAndItsSound) {
  ASSERT_TRUE(testmovie::writeMovie(at("wide.mov"), {.width = 1280, .height = 720, .frames = 3, .withSound = true}));
  ASSERT_TRUE(media::MovieExporter::isCompatible(at("wide.mov")));
  ASSERT_TRUE(media::MovieExporter::exportMovie(at("wide.mov"), at("out.mp4")));
  const auto info = testmovie::probe(at("out.mp4"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 640);
  // The width decides: 640 / 1280 is 0.5, less than 480 / 720, and half of 720 is 360.
  EXPECT_EQ(info->height, 360);
  EXPECT_EQ(info->videoCodec, "h264");
  EXPECT_EQ(info->audioCodec, "aac");
  EXPECT_TRUE(info->firstFrameDecodes);
  // Laid out for the network: the index comes before the media data.
  const std::string bytes = foundation::files::read(at("out.mp4")).value_or("");
  // If "moov" were missing, find would give npos, the largest value, and the check would fail.
  EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
}

TEST_F(MovieExport, EverySizeIsFittedNeverEnlargedAndAlwaysReencoded) {
  const struct {
    const char* name;
    int width, height;
    int outWidth, outHeight;
  } cases[] = {
      {"taller than the box", 480, 960, 240, 480},
      {"odd sides stay even", 1000, 750, 640, 480},
      {"inside the box", 320, 240, 320, 240},
  };
  // For 480x960 the height decides, 480 / 960 = 0.5, which gives 240x480; 1000x750 is scaled by
  // 0.64 both ways.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(testmovie::writeMovie(at("in.mov"), {.width = c.width, .height = c.height, .frames = 2}));
    ASSERT_TRUE(media::MovieExporter::exportMovie(at("in.mov"), at("out.mp4")));
    const auto info = testmovie::probe(at("out.mp4"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, c.outWidth);
    EXPECT_EQ(info->height, c.outHeight);
    EXPECT_TRUE(info->audioCodec.empty());
    // This matters most for 320x240, where the size alone could not tell a new encoding from a
    // copy.
    EXPECT_NE(foundation::files::read(at("out.mp4")), foundation::files::read(at("in.mov"))) << "not copied through";
  }
}

// The box holds the movie as it is shown: its stored width times the shape of its pixels. What
// comes out has square pixels, and no side longer than the shown one.
TEST_F(MovieExport, AMovieOfPixelsThatAreNotSquareKeepsTheShapeItIsShownIn) {
  const struct {
    const char* name;
    testmovie::MovieOptions movie;
    int outWidth, outHeight;
  } cases[] = {
      {"720x576 shown at 4:3", {.width = 720, .height = 576, .pixelAspectWidth = 16, .pixelAspectHeight = 15}, 640, 480},
      {"640x480 shown at 16:9", {.width = 640, .height = 480, .pixelAspectWidth = 4, .pixelAspectHeight = 3}, 640, 360},
      {"narrow pixels inside the box", {.width = 400, .height = 300, .pixelAspectWidth = 2, .pixelAspectHeight = 3}, 266, 300},
      {"odd sides inside the box", {.width = 321, .height = 241}, 320, 240},
  };
  // 720 pixels of 16:15 are shown 768 wide, and 768x576 shrinks by 5/6 to 640x480. 400 pixels of
  // 2:3 are shown 266.67 wide, which becomes the even 266 at the full height of 300.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(testmovie::writeMovie(at("in.mov"), c.movie));
    const auto source = testmovie::probe(at("in.mov"));
    ASSERT_TRUE(source);
    // Makes sure the source really carries the shape asked for, or the sizes below would prove
    // nothing. Multiplying crosswise compares the ratios even if one was reduced.
    ASSERT_EQ(source->pixelAspectWidth * c.movie.pixelAspectHeight, source->pixelAspectHeight * c.movie.pixelAspectWidth);
    ASSERT_TRUE(media::MovieExporter::exportMovie(at("in.mov"), at("out.mp4")));
    const auto info = testmovie::probe(at("out.mp4"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, c.outWidth);
    EXPECT_EQ(info->height, c.outHeight);
    EXPECT_EQ(info->pixelAspectWidth, 1);
    EXPECT_EQ(info->pixelAspectHeight, 1);
  }
}

TEST_F(MovieExport, ATurnedMovieKeepsItsTurn) {
  ASSERT_TRUE(testmovie::writeMovie(at("turned.mov"), {.width = 640, .height = 480, .frames = 2, .quarterTurn = true}));
  ASSERT_TRUE(media::MovieExporter::exportMovie(at("turned.mov"), at("out.mp4")));
  const auto track = media::VideoAsset::firstVideoTrack(at("out.mp4"));
  ASSERT_TRUE(track);
  // The turn is still in the track's matrix, so a player has to apply it; pictures turned while
  // encoding would need no such matrix.
  EXPECT_EQ(track->b, 1);
  EXPECT_EQ(track->c, -1);
}

TEST_F(MovieExport, SoundAloneAndUnreadableFilesGiveNothing) {
  ASSERT_TRUE(testmovie::writeSoundOnly(at("sound.m4a")));
  ASSERT_TRUE(foundation::files::writeAtomic(at("notes.mov"), "not a movie at all"));
  for (const char* name : {"sound.m4a", "notes.mov", "missing.mov"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(media::MovieExporter::isCompatible(at(name)));
    EXPECT_FALSE(media::MovieExporter::exportMovie(at(name), at("out.mp4")));
    // A refused export must not leave a file behind, not even an empty one.
    EXPECT_FALSE(foundation::files::exists(at("out.mp4")));
  }
  // This movie is readable, so the missing folder is the one reason for the export to fail.
  ASSERT_TRUE(testmovie::writeMovie(at("wide.mov"), {.frames = 1}));
  EXPECT_FALSE(media::MovieExporter::exportMovie(at("wide.mov"), at("no/such/folder/out.mp4")));
}

}  // namespace
