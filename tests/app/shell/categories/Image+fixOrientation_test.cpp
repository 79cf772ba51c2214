/*
 * Turns one six-pixel picture from each tagged orientation to upright and reads the outcome back
 * as text. stored builds the picture and tags it, fixOrientation redraws it, and letters spells
 * the pixels row by row, so a wrong turn or mirror shows up as a wrong string.
 */
#include "app/shell/categories/Image+fixOrientation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/bitmap.h"

namespace {

// Stored pixels 3 x 2, each a distinct grey level:   a b c
//                                                    d e f
std::shared_ptr<ui::Image> stored(ui::ImageOrientation orientation) {
  ui::Bitmap pixels(3, 2);
  // The letter goes into the first of a pixel's four bytes and full alpha into the last: i = 4
  // writes 'e' to byte 16 and 255 to byte 19.
  for (int i = 0; i < 6; ++i) {
    pixels.rgba[static_cast<size_t>(i) * 4] = static_cast<std::uint8_t>('a' + i);
    pixels.rgba[static_cast<size_t>(i) * 4 + 3] = 255;
  }
  auto picture = foundation::make<ui::Image>(ui::Size{3, 2}, 1, std::make_shared<const ui::Bitmap>(pixels));
  return picture->withOrientation(orientation);
}

// The upright pixels, row by row.
std::string letters(const ui::Image& picture) {
  std::string rows;
  const auto& pixels = *picture.pixels();
  for (int y = 0; y < pixels.height; ++y) {
    if (y > 0) rows += "/";
    for (int x = 0; x < pixels.width; ++x) {
      // Rows are stepped by the picture's own width, as a quarter turn makes 3 x 2 into 2 x 3:
      // there x = 1, y = 2 reads byte (2 * 2 + 1) * 4 = 20.
      rows += static_cast<char>(pixels.rgba[(static_cast<size_t>(y) * static_cast<size_t>(pixels.width) + static_cast<size_t>(x)) * 4]);
    }
  }
  return rows;
}

TEST(ImageFixOrientation, EachOrientationTurnsByTheExifRule) {
  struct Case {
    ui::ImageOrientation orientation;
    const char* upright;
  };
  // Right is a quarter turn clockwise: the left column a, d read from the bottom becomes the first
  // row, "da".
  const std::vector<Case> cases{
      {ui::ImageOrientation::Down, "fed/cba"},          {ui::ImageOrientation::UpMirrored, "cba/fed"},
      {ui::ImageOrientation::DownMirrored, "def/abc"},  {ui::ImageOrientation::Left, "cf/be/ad"},
      {ui::ImageOrientation::Right, "da/eb/fc"},        {ui::ImageOrientation::LeftMirrored, "fc/eb/da"},
      {ui::ImageOrientation::RightMirrored, "ad/be/cf"},
  };
  for (const auto& c : cases) {
    auto upright = ImageFixOrientation::fixOrientation(stored(c.orientation));
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->imageOrientation(), ui::ImageOrientation::Up);
    EXPECT_EQ(letters(*upright), c.upright) << static_cast<int>(c.orientation);
    EXPECT_EQ(upright->size(), stored(c.orientation)->size()) << "the shown size";
  }
}

TEST(ImageFixOrientation, AnUprightPictureComesBackAsItIs) {
  auto picture = stored(ui::ImageOrientation::Up);
  // This compares pointers, so the same object must come back and not an equal copy.
  EXPECT_EQ(ImageFixOrientation::fixOrientation(picture), picture);
  EXPECT_FALSE(ImageFixOrientation::fixOrientation(nullptr));
}

}  // namespace
