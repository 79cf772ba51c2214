#include "app/shell/categories/Image+fixOrientation.h"

#include <cstddef>
#include <cstring>

#include "platform/ui/bitmap.h"

namespace {

// The stored pixel that shows at (x, y) of the upright picture, for stored pixels w x h.
void storedPixelOf(ui::ImageOrientation orientation, int x, int y, int w, int h, int& sx, int& sy) {
  switch (orientation) {
    case ui::ImageOrientation::Up: sx = x; sy = y; return;
    case ui::ImageOrientation::UpMirrored: sx = w - 1 - x; sy = y; return;
    case ui::ImageOrientation::Down: sx = w - 1 - x; sy = h - 1 - y; return;
    case ui::ImageOrientation::DownMirrored: sx = x; sy = h - 1 - y; return;
    case ui::ImageOrientation::Left: sx = w - 1 - y; sy = x; return;
    case ui::ImageOrientation::Right: sx = y; sy = h - 1 - x; return;
    case ui::ImageOrientation::LeftMirrored: sx = w - 1 - y; sy = h - 1 - x; return;
    case ui::ImageOrientation::RightMirrored: sx = y; sy = x; return;
  }
  sx = x;
  sy = y;
}

bool turnsSideways(ui::ImageOrientation orientation) {
  return orientation == ui::ImageOrientation::Left || orientation == ui::ImageOrientation::Right ||
         orientation == ui::ImageOrientation::LeftMirrored || orientation == ui::ImageOrientation::RightMirrored;
}

}  // namespace

std::shared_ptr<ui::Image> ImageFixOrientation::fixOrientation(const std::shared_ptr<ui::Image>& image) {
  if (!image || image->imageOrientation() == ui::ImageOrientation::Up) return image;
  const auto stored = image->pixels();
  if (!stored || stored->isEmpty()) return foundation::make<ui::Image>(image->size(), image->scale());
  const ui::ImageOrientation orientation = image->imageOrientation();
  const int w = stored->width;
  const int h = stored->height;
  ui::Bitmap upright(turnsSideways(orientation) ? h : w, turnsSideways(orientation) ? w : h);
  for (int y = 0; y < upright.height; ++y) {
    for (int x = 0; x < upright.width; ++x) {
      int sx = 0;
      int sy = 0;
      storedPixelOf(orientation, x, y, w, h, sx, sy);
      const std::size_t from = (static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(sx)) * 4;
      const std::size_t to =
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(upright.width) + static_cast<std::size_t>(x)) * 4;
      std::memcpy(&upright.rgba[to], &stored->rgba[from], 4);
    }
  }
  const double scale = image->scale();
  const ui::Size size{upright.width / scale, upright.height / scale};
  return foundation::make<ui::Image>(size, scale, std::make_shared<const ui::Bitmap>(std::move(upright)));
}
