#include "platform/ui/image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <string>

#include "platform/foundation/base64.h"
#include "platform/foundation/bundle.h"
#include "platform/testing/harness.h"
#include "platform/ui/image_codec.h"

namespace {

using ui::Color;
using ui::ImageCodec;
using ui::ImageType;

ui::Bitmap gradient(int width, int height) {
  ui::Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bitmap.fill({static_cast<double>(x), static_cast<double>(y), 1, 1},
                  Color::rgb(x * 255 / width, y * 255 / height, 128));
    }
  }
  return bitmap;
}

TEST(ImageCodec, SniffsBySignature) {
  const struct {
    std::string bytes;
    ImageType type;
  } cases[] = {
      {std::string("\x89PNG\r\n\x1a\n", 8), ImageType::Png},
      {"\xFF\xD8\xFF\xE0", ImageType::Jpeg},
      {"GIF89a", ImageType::Gif},
      {"BM", ImageType::Bmp},
      {"\x89PN", ImageType::Unknown},
      {"", ImageType::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(ImageCodec::sniff(c.bytes), c.type) << c.bytes.size();
}

// A real 1x1 PNG whose header then claims width x height pixels, its checksum mended.
std::string pngClaiming(std::uint32_t width, std::uint32_t height) {
  std::string png = ImageCodec::encodePng(ui::Bitmap(1, 1, Color::white()));
  constexpr size_t kIhdrType = 12, kIhdrData = 16, kIhdrCrc = 29;
  const auto putBigEndian = [&](size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>(value >> (24 - 8 * i));
  };
  putBigEndian(kIhdrData, width);
  putBigEndian(kIhdrData + 4, height);
  putBigEndian(kIhdrCrc, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(&png[kIhdrType]), 17)));
  return png;
}

TEST(ImageCodec, AHeaderClaimingAHugeImageFailsToDecodeInsteadOfAllocatingIt) {
  ASSERT_TRUE(ImageCodec::decode(pngClaiming(1, 1))) << "the mended header still reads";
  EXPECT_FALSE(ImageCodec::decode(pngClaiming(1000000, 1000000)));
  EXPECT_FALSE(ui::Image::fromData(pngClaiming(1000000, 1000000)));
}

// 170 bytes of progressive JPEG whose header declares 16135 x 2770 pixels, as fuzzing found it.
constexpr char kTinyPanoramaJpeg[] =
    "/9gAAP5/nf8AEEpGSUYAAQARAAkAAP/bAEMACAYpBwYFCAcHBwkJCAwUKA0MCwsMGRITDxQdGh///2AAAAR2QCc0NAD/AMkA/"
    "TIyMjIyMjIyMjIyMjIyMjI0NDQ0/8IAEQgK0j8HAwEiAAIRAQMRAwEAAgD/xAAWEAADAAAAAAAAAAAAAAAAAAARIf/"
    "aAAAIAAAAAAQAAAAAAIkAAP/aAAgBAQABPxCa/9k=";

TEST(ImageCodec, AJpegTooShortForItsDeclaredPictureIsRefusedAndOneThatHoldsItDecodes) {
  const auto tiny = foundation::base64::decode(kTinyPanoramaJpeg);
  ASSERT_TRUE(tiny);
  ASSERT_EQ(tiny->size(), 170u);
  EXPECT_FALSE(ImageCodec::decode(*tiny));

  // A flat colour is the least a real picture takes: some five bits for each of its 73728 blocks
  // (2048 x 1536 with half-size colour planes). Cut, it decodes as long as a bit a block is left.
  constexpr size_t kFlatBlocks = 256 * 192 + 2 * 128 * 96;
  const std::string flat = ImageCodec::encodeJpeg(ui::Bitmap(2048, 1536, Color::white()), 0.5);
  ASSERT_GT(flat.size(), kFlatBlocks / 2);
  const auto decoded = ImageCodec::decode(flat);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 2048);
  EXPECT_EQ(decoded->height, 1536);
  EXPECT_TRUE(ImageCodec::decode(flat.substr(0, kFlatBlocks / 8))) << "what is missing is filled in";
  EXPECT_FALSE(ImageCodec::decode(flat.substr(0, kFlatBlocks / 8 - 1)));
}

TEST(ImageCodec, PngIsLosslessAndJpegFollowsQuality) {
  const ui::Bitmap source = gradient(40, 30);
  const std::string png = ImageCodec::encodePng(source);
  ASSERT_EQ(ImageCodec::sniff(png), ImageType::Png);
  const auto back = ImageCodec::decode(png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rgba, source.rgba);

  const std::string high = ImageCodec::encodeJpeg(source, 1.0);
  const std::string low = ImageCodec::encodeJpeg(source, 0.1);
  ASSERT_EQ(ImageCodec::sniff(high), ImageType::Jpeg);
  EXPECT_LT(low.size(), high.size());
  const auto decoded = ImageCodec::decode(low);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 40);
  EXPECT_EQ(decoded->height, 30);

  EXPECT_FALSE(ImageCodec::decode(png.substr(0, 20))) << "a cut file does not decode";
  EXPECT_FALSE(ImageCodec::decode(high.substr(0, 2)));
  EXPECT_EQ(ImageCodec::encodePng(ui::Bitmap()), "");
}

TEST(Image, FromDataKnowsItsPointSizeAtItsScale) {
  const auto image = ui::Image::fromData(ImageCodec::encodePng(gradient(44, 22)), 2);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), (ui::Size{22, 11}));
  EXPECT_EQ(image->scale(), 2);
  EXPECT_FALSE(ui::Image::fromData("not an image"));
}

TEST(Image, NamedFromTheBundleReadsPixelsOnlyWhenAsked) {
  testkit::Harness h;
  const std::string file = h.bundleRoot() + "/logo@2x.png";
  std::ofstream(file, std::ios::binary) << ImageCodec::encodePng(gradient(120, 120));
  foundation::Bundle::main().registerImage("news_no", 22, 22, 2);

  const auto logo = ui::Image::named("logo.png");
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->name(), "logo.png");
  EXPECT_EQ(logo->size(), (ui::Size{60, 60}));
  ASSERT_TRUE(logo->pixels());
  EXPECT_EQ(logo->pixels()->width, 120);

  const auto registered = ui::Image::named("news_no");
  ASSERT_TRUE(registered);
  EXPECT_FALSE(registered->pixels()) << "registered without a file";
  EXPECT_EQ(ImageCodec::decode(registered->pngData())->width, 44) << "encodes as a blank of its pixel size";
  EXPECT_EQ(registered->withRenderingMode(ui::RenderingMode::AlwaysOriginal)->name(), "news_no");
  EXPECT_FALSE(ui::Image::named("missing"));
}

TEST(ImageContext, FillsAndDrawsScaledIntoPixels) {
  const auto dot = ui::Image::filled(Color::hex("fe4a7a"), {1, 1});
  ASSERT_TRUE(dot->pixels());
  EXPECT_EQ(dot->size(), (ui::Size{1, 1}));
  EXPECT_EQ(dot->pixels()->pixel(0, 0), Color::hex("fe4a7a"));

  // An aspect-fill crop: 200 x 100 into 100 x 100 is drawn 200 wide at x -50.
  ui::Bitmap halves(200, 100, Color::black());
  halves.fill({0, 0, 100, 100}, Color::red());
  const auto wide = ui::Image::fromData(ImageCodec::encodePng(halves));
  ui::ImageContext context({100, 100}, false, 1);
  context.graphics().drawImage(wide, {-50, 0, 200, 100});
  const auto cropped = context.image();
  EXPECT_EQ(cropped->drawing().at(0).rect, (ui::Rect{-50, 0, 200, 100}));
  EXPECT_EQ(cropped->pixels()->pixel(10, 50), Color::red());
  EXPECT_EQ(cropped->pixels()->pixel(60, 50), Color::black());
  EXPECT_EQ(ImageCodec::sniff(cropped->jpegData(0.7)), ImageType::Jpeg);
}

}  // namespace
