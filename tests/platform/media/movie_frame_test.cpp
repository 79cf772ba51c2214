/*
 * Takes still pictures from movies written by the fixture and checks their size and the colours of
 * their four quarters. The colours show that the picture is whole and the right way round, which
 * the size alone cannot. The box is 360 by 480 throughout, and the pixels are compared with a
 * tolerance because encoding and scaling shift them.
 */
#include "platform/media/movie_frame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/foundation/files.h"
#include "platform/testing/harness.h"
#include "tests/platform/media/movie_fixture.h"

namespace {

// The colour at (x, y) is `expected`, give or take what the encoding changes.
::testing::AssertionResult near(const media::MovieFrame& frame, int x, int y, testmovie::Rgb expected) {
  // Rows follow each other without padding, 4 bytes a pixel: (90, 50) in a picture 360 wide starts
  // at (50 * 360 + 90) * 4 = 72360.
  const auto at = (static_cast<std::size_t>(y) * frame.width + x) * 4;
  const int r = frame.rgba[at], g = frame.rgba[at + 1], b = frame.rgba[at + 2];
  constexpr int kTolerance = 24;
  // The colours may be off by 24, but alpha must be exactly 255, since encoding does not touch it.
  if (std::abs(r - expected.r) <= kTolerance && std::abs(g - expected.g) <= kTolerance &&
      std::abs(b - expected.b) <= kTolerance && frame.rgba[at + 3] == 255) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << r << "/" << g << "/" << b;
}

class MovieFrames : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return h.sandboxRoot() + "/" + name; }

  testkit::Harness h;
};

TEST_F(MovieFrames, TheFrameOfAShortMovieIsItsFirstFittedIntoTheBox) {
  ASSERT_TRUE(testmovie::writeMovie(at("wide.mov"), {.width = 1280, .height = 720, .frames = 3, .withSound = true}));
  const auto frame = media::MovieFrameGrabber::copyFrame(at("wide.mov"), 1, 360, 480);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 360);
  // 360 / 1280 is 0.28125, and 720 times that is 202.5, rounded up.
  EXPECT_EQ(frame->height, 203);
  ASSERT_EQ(frame->rgba.size(), 360u * 203 * 4);
  // The points lie near the middle of each quarter, away from the edges where scaling mixes the
  // colours.
  EXPECT_TRUE(near(*frame, 90, 50, testmovie::kTopLeft));
  EXPECT_TRUE(near(*frame, 270, 50, testmovie::kTopRight));
  EXPECT_TRUE(near(*frame, 90, 150, testmovie::kBottomLeft));
  EXPECT_TRUE(near(*frame, 270, 150, testmovie::kBottomRight));
}

TEST_F(MovieFrames, ATurnedMovieIsShownUprightAndASmallOneIsNotEnlarged) {
  ASSERT_TRUE(testmovie::writeMovie(at("turned.mov"), {.width = 640, .height = 480, .frames = 2, .quarterTurn = true}));
  const auto turned = media::MovieFrameGrabber::copyFrame(at("turned.mov"), 1, 360, 480);
  ASSERT_TRUE(turned);
  // Turned, 640x480 is shown as 480x640, and three quarters of that fills the box exactly. Fitting
  // before turning would give another size.
  EXPECT_EQ(turned->width, 360);
  EXPECT_EQ(turned->height, 480);
  // A quarter clockwise: the left column of quarters becomes the top row.
  EXPECT_TRUE(near(*turned, 90, 120, testmovie::kBottomLeft));
  EXPECT_TRUE(near(*turned, 270, 120, testmovie::kTopLeft));
  EXPECT_TRUE(near(*turned, 90, 360, testmovie::kBottomRight));
  EXPECT_TRUE(near(*turned, 270, 360, testmovie::kTopRight));

  ASSERT_TRUE(testmovie::writeMovie(at("small.mov"), {.width = 160, .height = 120, .frames = 1}));
  const auto small = media::MovieFrameGrabber::copyFrame(at("small.mov"), 1, 360, 480);
  ASSERT_TRUE(small);
  // 160x120 already fits the box, so it keeps its size.
  EXPECT_EQ(small->width, 160);
  EXPECT_EQ(small->height, 120);
}

// A picture is taken as the movie is shown, its stored width times the shape of its pixels,
// and has square pixels.
TEST_F(MovieFrames, AMovieOfPixelsThatAreNotSquareKeepsTheShapeItIsShownIn) {
  const struct {
    testmovie::MovieOptions movie;
    int outWidth, outHeight;
  } cases[] = {
      {{.width = 720, .height = 576, .frames = 1, .pixelAspectWidth = 16, .pixelAspectHeight = 15}, 360, 270},
      {{.width = 640, .height = 480, .frames = 1, .pixelAspectWidth = 4, .pixelAspectHeight = 3}, 360, 203},
      {{.width = 300, .height = 400, .frames = 1, .pixelAspectWidth = 2, .pixelAspectHeight = 3}, 200, 400},
  };
  // 720 pixels of 16:15 are shown 768 wide, and 768x576 shrinks to 360x270. 640 of 4:3 are shown
  // 853.33 wide, which makes the height 202.5, rounded to 203. 300 of 2:3 are shown 200 wide and
  // fit as they are.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.movie.width) + "x" + std::to_string(c.movie.height));
    ASSERT_TRUE(testmovie::writeMovie(at("in.mov"), c.movie));
    const auto frame = media::MovieFrameGrabber::copyFrame(at("in.mov"), 1, 360, 480);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, c.outWidth);
    EXPECT_EQ(frame->height, c.outHeight);
    // Two opposite quarters are enough to notice a picture that was cropped or shifted instead of
    // scaled.
    EXPECT_TRUE(near(*frame, c.outWidth / 4, c.outHeight / 4, testmovie::kTopLeft));
    EXPECT_TRUE(near(*frame, c.outWidth * 3 / 4, c.outHeight * 3 / 4, testmovie::kBottomRight));
  }
}

TEST_F(MovieFrames, SoundAloneAndUnreadableFilesHaveNoFrame) {
  ASSERT_TRUE(testmovie::writeSoundOnly(at("sound.m4a")));
  ASSERT_TRUE(foundation::files::writeAtomic(at("notes.mov"), "not a movie at all"));
  // Three ways to have no picture: a readable file without video, a file that is no movie despite
  // its name, and no file.
  for (const char* name : {"sound.m4a", "notes.mov", "missing.mov"}) {
    EXPECT_FALSE(media::MovieFrameGrabber::copyFrame(at(name), 1, 360, 480)) << name;
  }
}

}  // namespace
