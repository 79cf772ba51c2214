/*
 * Checks the image helpers: a one-pixel image from a colour, scaling to fill a given size, and
 * writing to disk. Scaling is checked through the recorded drawing rectangle, and writing by
 * reading the file back and sniffing its bytes, so the file name alone cannot make a check pass.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/shell/categories/CommonTools.h"
#include "platform/foundation/files.h"
#include "platform/testing/harness.h"
#include "platform/ui/image_codec.h"

namespace {

TEST(CommonToolsImage, AColourMakesAOnePixelImage) {
  testkit::Harness h;
  auto image = CommonTools::createImageWithColor(ui::Color::hex("fe4a7a"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), (ui::Size{1, 1}));
  EXPECT_EQ(image->scale(), 1);
  ASSERT_TRUE(image->pixels());
  EXPECT_EQ(image->pixels()->pixel(0, 0).hexText(), "fe4a7a");
}

TEST(CommonToolsImage, CompressingFillsTheSizeCentredAndCutsTheRest) {
  testkit::Harness h;
  const auto wide = ui::Image::filled(ui::Color::red(), {200, 100});
  auto square = CommonTools::compressImage(wide, 100, 100);
  ASSERT_TRUE(square);
  EXPECT_EQ(square->size(), (ui::Size{100, 100}));
  ASSERT_EQ(square->drawing().size(), 1u);
  // The larger of the two ratios wins, so no edge stays empty: max(100/200, 100/100) = 1 keeps 200
  // by 100, and x is (100 - 200) / 2 = -50. The tall image below is doubled to 100 by 400, with y
  // at -150.
  EXPECT_EQ(square->drawing()[0].rect, (ui::Rect{-50, 0, 200, 100}));
  const auto tall = ui::Image::filled(ui::Color::red(), {50, 200});
  EXPECT_EQ(CommonTools::compressImage(tall, 100, 100)->drawing()[0].rect, (ui::Rect{0, -150, 100, 400}));
  EXPECT_FALSE(CommonTools::compressImage(nullptr, 100, 100));
}

TEST(CommonToolsImage, WritingPicksTheEncodingByExtensionAndSaysNoOnFailure) {
  testkit::Harness h;
  const auto image = ui::Image::filled(ui::Color::red(), {4, 4});
  const std::string folder = h.sandboxRoot();
  EXPECT_TRUE(CommonTools::writeImage(image, folder + "/thumb.png"));
  EXPECT_EQ(ui::ImageCodec::sniff(*foundation::files::read(folder + "/thumb.png")), ui::ImageType::Png);
  EXPECT_TRUE(CommonTools::writeImage(image, folder + "/thumb.jpg"));
  EXPECT_EQ(ui::ImageCodec::sniff(*foundation::files::read(folder + "/thumb.jpg")), ui::ImageType::Jpeg);
  // The extension is compared with case, and here anything but lower-case png is written as JPEG.
  EXPECT_TRUE(CommonTools::writeImage(image, folder + "/thumb.PNG"));
  EXPECT_EQ(ui::ImageCodec::sniff(*foundation::files::read(folder + "/thumb.PNG")), ui::ImageType::Jpeg)
      << "only \"png\" names a PNG";

  EXPECT_FALSE(CommonTools::writeImage(nullptr, folder + "/none.png"));
  EXPECT_FALSE(CommonTools::writeImage(image, ""));
  // Missing folders are not created, so the write fails and returns false.
  EXPECT_FALSE(CommonTools::writeImage(image, folder + "/missing/folder/thumb.png"));
  EXPECT_TRUE(h.logs().contains("create thumbnail exception."));
}

}  // namespace
