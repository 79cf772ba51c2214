#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/bitmap.h"

namespace ui {

enum class ImageType { Unknown, Png, Jpeg, Gif, Bmp };

// PNG through libpng and JPEG through libjpeg: the formats the app reads from its bundle and
// writes to its caches. Stateless; any thread.
class ImageCodec {
 public:
  // By the leading signature bytes.
  static ImageType sniff(std::string_view bytes);
  // PNG or JPEG bytes to pixels; nothing when they do not decode.
  static std::optional<Bitmap> decode(std::string_view bytes);
  // "" when the bitmap is empty or encoding failed.
  static std::string encodePng(const Bitmap& bitmap);
  // Quality 0...1, as the platform's encoder takes it. Alpha is dropped (JPEG has none).
  static std::string encodeJpeg(const Bitmap& bitmap, double quality);
};

}  // namespace ui
