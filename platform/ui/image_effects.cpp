#include "platform/ui/image_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace ui {

namespace {

// One box pass of odd width `box` along rows (step 1) or columns, over premultiplied channels.
void boxPass(std::vector<std::uint32_t>& channels, int width, int height, int box, bool alongRows) {
  const int half = box / 2;
  const int lines = alongRows ? height : width;
  const int length = alongRows ? width : height;
  std::vector<std::uint32_t> line(static_cast<size_t>(length) * 4);
  for (int l = 0; l < lines; ++l) {
    const auto at = [&](int i) {
      const int clamped = std::clamp(i, 0, length - 1);
      const size_t pixel = alongRows ? static_cast<size_t>(l) * width + clamped : static_cast<size_t>(clamped) * width + l;
      return pixel * 4;
    };
    std::uint64_t sum[4] = {0, 0, 0, 0};
    for (int i = -half; i <= half; ++i) {
      for (int c = 0; c < 4; ++c) sum[c] += channels[at(i) + c];
    }
    for (int i = 0; i < length; ++i) {
      for (int c = 0; c < 4; ++c) {
        line[static_cast<size_t>(i) * 4 + c] = static_cast<std::uint32_t>((sum[c] + box / 2) / box);
      }
      const size_t entering = at(i + half + 1);
      const size_t leaving = at(i - half);
      for (int c = 0; c < 4; ++c) {
        sum[c] += channels[entering + c];
        sum[c] -= channels[leaving + c];
      }
    }
    for (int i = 0; i < length; ++i) {
      for (int c = 0; c < 4; ++c) channels[at(i) + c] = line[static_cast<size_t>(i) * 4 + c];
    }
  }
}

}  // namespace

std::shared_ptr<Image> blurredImage(const Image& image, double radius) {
  const auto pixels = image.pixels();
  const double inPixels = radius * image.scale();
  if (!pixels || pixels->isEmpty() || inPixels < 0.5) {
    return foundation::make<Image>(image.size(), image.scale(), pixels);
  }
  int box = static_cast<int>(std::floor(inPixels * 3 * std::sqrt(2 * std::numbers::pi) / 4 + 0.5));
  box |= 1;
  const int width = pixels->width;
  const int height = pixels->height;
  const size_t count = static_cast<size_t>(width) * height;
  std::vector<std::uint32_t> channels(count * 4);
  for (size_t p = 0; p < count; ++p) {
    const std::uint32_t alpha = pixels->rgba[p * 4 + 3];
    for (int c = 0; c < 3; ++c) channels[p * 4 + c] = pixels->rgba[p * 4 + c] * alpha / 255;
    channels[p * 4 + 3] = alpha;
  }
  for (int pass = 0; pass < 3; ++pass) {
    boxPass(channels, width, height, box, true);
    boxPass(channels, width, height, box, false);
  }
  auto blurred = std::make_shared<Bitmap>(width, height);
  for (size_t p = 0; p < count; ++p) {
    const std::uint32_t alpha = channels[p * 4 + 3];
    for (int c = 0; c < 3; ++c) {
      const std::uint32_t value = alpha == 0 ? 0 : (channels[p * 4 + c] * 255 + alpha / 2) / alpha;
      blurred->rgba[p * 4 + c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(value, 255));
    }
    blurred->rgba[p * 4 + 3] = static_cast<std::uint8_t>(alpha);
  }
  return foundation::make<Image>(image.size(), image.scale(), std::move(blurred));
}

}  // namespace ui
