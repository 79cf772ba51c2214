#include "platform/ui/image.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/foundation/bundle.h"
#include "platform/ui/image_codec.h"
#include "platform/ui/screen.h"

namespace ui {
namespace {

std::optional<std::string> readFile(std::string_view path) {
  std::ifstream in{std::string(path), std::ios::binary};
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

double scaleFromFileName(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (file.find("@3x.") != std::string_view::npos) return 3;
  if (file.find("@2x.") != std::string_view::npos) return 2;
  return 1;
}

std::shared_ptr<Image> fromBitmap(Bitmap bitmap, double scale) {
  const Size size{bitmap.width / scale, bitmap.height / scale};
  return foundation::make<Image>(size, scale, std::make_shared<const Bitmap>(std::move(bitmap)));
}

}  // namespace

std::shared_ptr<Image> Image::named(std::string_view name) {
  const auto info = foundation::Bundle::main().imageInfo(name);
  if (!info) return nullptr;
  auto image = foundation::make<Image>(Size{info->width, info->height}, info->scale);
  image->setName(std::string(name));
  image->setFile(info->path);
  return image;
}

std::shared_ptr<Image> Image::fromFile(std::string_view path) {
  const auto bytes = readFile(path);
  if (!bytes) return nullptr;
  auto image = fromData(*bytes, scaleFromFileName(path));
  if (image) image->setFile(std::string(path));
  return image;
}

std::shared_ptr<Image> Image::fromData(std::string_view bytes, double scale) {
  auto bitmap = ImageCodec::decode(bytes);
  if (!bitmap) return nullptr;
  return fromBitmap(std::move(*bitmap), scale > 0 ? scale : 1);
}

std::shared_ptr<Image> Image::filled(Color color, Size size, double scale) {
  ImageContext context(size, color.a >= 1, scale > 0 ? scale : 1);
  context.graphics().setFillColor(color);
  context.graphics().fillRect({{0, 0}, size});
  return context.image();
}

Image::Image(Size size, double scale, std::shared_ptr<const Bitmap> pixels)
    : size_(size), scale_(scale > 0 ? scale : 1), pixels_(std::move(pixels)), pixelsRead_(pixels_ != nullptr) {}

std::shared_ptr<Image> Image::withOrientation(ImageOrientation orientation) const {
  const auto sideways = [](ImageOrientation o) {
    return o == ImageOrientation::Left || o == ImageOrientation::Right || o == ImageOrientation::LeftMirrored ||
           o == ImageOrientation::RightMirrored;
  };
  const Size stored = sideways(orientation_) ? Size{size_.height, size_.width} : size_;
  auto copy = foundation::make<Image>(sideways(orientation) ? Size{stored.height, stored.width} : stored, scale_,
                                      pixels());
  copy->name_ = name_;
  copy->path_ = path_;
  copy->renderingMode_ = renderingMode_;
  copy->orientation_ = orientation;
  return copy;
}

std::shared_ptr<Image> Image::stretchable(double leftCap, double topCap) const {
  auto copy = withRenderingMode(renderingMode_);
  copy->leftCap_ = leftCap;
  copy->topCap_ = topCap;
  return copy;
}

std::shared_ptr<Image> Image::withRenderingMode(RenderingMode mode) const {
  auto copy = foundation::make<Image>(size_, scale_, pixels());
  copy->name_ = name_;
  copy->path_ = path_;
  copy->drawing_ = drawing_;
  copy->renderingMode_ = mode;
  copy->orientation_ = orientation_;
  return copy;
}

std::shared_ptr<const Bitmap> Image::pixels() const {
  std::lock_guard lock(mutex_);
  if (!pixelsRead_) {
    pixelsRead_ = true;
    if (!path_.empty()) {
      if (const auto bytes = readFile(path_)) {
        if (auto bitmap = ImageCodec::decode(*bytes)) pixels_ = std::make_shared<const Bitmap>(std::move(*bitmap));
      }
    }
  }
  return pixels_;
}

Bitmap Image::pixelsOrBlank() const {
  if (auto bitmap = pixels()) return *bitmap;
  return Bitmap(static_cast<int>(std::lround(size_.width * scale_)), static_cast<int>(std::lround(size_.height * scale_)));
}

std::string Image::pngData() const { return ImageCodec::encodePng(pixelsOrBlank()); }

std::string Image::jpegData(double quality) const { return ImageCodec::encodeJpeg(pixelsOrBlank(), quality); }

std::string Image::description() const {
  char text[96];
  std::snprintf(text, sizeof text, " %gx%g@%gx>", size_.width, size_.height, scale_);
  return "<Image" + (name_.empty() ? std::string() : " \"" + name_ + "\"") + text;
}

ImageContext::ImageContext(Size size, bool opaque, double scale)
    : size_(size),
      scale_(scale > 0 ? scale : Screen::main().scale()),
      bitmap_(static_cast<int>(std::ceil(size.width * scale_)), static_cast<int>(std::ceil(size.height * scale_)),
              opaque ? Color::black() : Color::clear()),
      graphics_(&bitmap_, scale_) {}

std::shared_ptr<Image> ImageContext::image() const {
  auto image = foundation::make<Image>(size_, scale_, std::make_shared<const Bitmap>(bitmap_));
  image->setDrawing(graphics_.commands());
  return image;
}

}  // namespace ui
