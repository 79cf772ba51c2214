#include "app/shell/categories/CommonTools.h"

#include "platform/foundation/files.h"
#include "platform/foundation/format.h"
#include "platform/ui/geometry.h"

namespace {

constexpr double kJpegQuality = 0.7;

std::string_view extensionOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

}  // namespace

std::shared_ptr<ui::Image> CommonTools::createImageWithColor(ui::Color color) {
  ui::ImageContext context({1, 1}, false, 1);
  context.graphics().setFillColor(color);
  context.graphics().fillRect({0, 0, 1, 1});
  return context.image();
}

std::shared_ptr<ui::Image> CommonTools::compressImage(const std::shared_ptr<ui::Image>& image, double width,
                                                      double height) {
  if (!image) return nullptr;
  const double w = image->size().width;
  const double h = image->size().height;
  ui::Rect drawn;
  if (w > 0 && h / w > height / width) {
    drawn = {0, (height - width * h / w) / 2, width, width * h / w};
  } else if (h > 0) {
    drawn = {(width - height * w / h) / 2, 0, height * w / h, height};
  }
  ui::ImageContext context({width, height}, false, 1);
  context.graphics().drawImage(image, drawn);
  return context.image();
}

bool CommonTools::writeImage(const std::shared_ptr<ui::Image>& image, std::string_view path) {
  if (!image || path.empty()) return false;
  const std::string encoded = extensionOf(path) == "png" ? image->pngData() : image->jpegData(kJpegQuality);
  if (encoded.empty()) return false;
  if (!foundation::files::writeAtomic(path, encoded)) {
    foundation::log("create thumbnail exception.");
    return false;
  }
  return true;
}
