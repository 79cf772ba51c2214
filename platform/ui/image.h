#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/object.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/geometry.h"

namespace ui {

enum class RenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

// How the stored pixels are to be turned to show the picture upright (the EXIF rule): a camera
// photo keeps the sensor's pixels and says how to turn them.
enum class ImageOrientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

// An immutable picture: a size in points at a scale, and pixels when it has them. Images
// named from the bundle know their size at once and read their file only when pixels are
// asked for; images made by an image context keep the drawing that made them.
// Thread-safe (images are made on any thread and shown on the main one).
class Image : public foundation::Object {
  FOUNDATION_CLASS(Image)

 public:
  // An image of the main bundle by name, with or without extension; null when it has none.
  // Its pixels are read from the file only when asked for.
  static std::shared_ptr<Image> named(std::string_view name);
  // The file "<path>"; null when it is missing or not a PNG or JPEG. A "@2x"/"@3x" suffix in
  // the file name sets the scale.
  static std::shared_ptr<Image> fromFile(std::string_view path);
  // PNG or JPEG bytes at the given scale; null when they do not decode.
  static std::shared_ptr<Image> fromData(std::string_view bytes, double scale = 1);
  // Solid colour.
  static std::shared_ptr<Image> filled(Color color, Size size, double scale = 1);

  Image(Size size, double scale, std::shared_ptr<const Bitmap> pixels = nullptr);

  Size size() const { return size_; }
  double scale() const { return scale_; }
  // The bundle name it was loaded by; "" for images made otherwise.
  const std::string& name() const { return name_; }
  RenderingMode renderingMode() const { return renderingMode_; }
  std::shared_ptr<Image> withRenderingMode(RenderingMode mode) const;
  ImageOrientation imageOrientation() const { return orientation_; }
  // The same pixels shown turned: the size is the upright one (width and height exchanged for
  // the left and right orientations).
  std::shared_ptr<Image> withOrientation(ImageOrientation orientation) const;
  // The same picture stretching at one column and one row: the column `leftCap` points from
  // the left and the row `topCap` points from the top stretch, the rest keeps its size.
  std::shared_ptr<Image> stretchable(double leftCap, double topCap) const;
  double leftCapWidth() const { return leftCap_; }
  double topCapHeight() const { return topCap_; }
  bool isStretchable() const { return leftCap_ > 0 || topCap_ > 0; }

  // Pixels of size x scale; null when the image has none (a named image without a file).
  std::shared_ptr<const Bitmap> pixels() const;
  // Encodings of the pixels; an image without pixels encodes as a transparent (PNG) or black
  // (JPEG) picture of its pixel size. "" for an empty image.
  std::string pngData() const;
  std::string jpegData(double quality) const;
  // What an image context drew to make this image.
  const std::vector<DrawCommand>& drawing() const { return drawing_; }

  std::string description() const override;

  // For the makers of images (bundle look-ups, image contexts).
  void setName(std::string name) { name_ = std::move(name); }
  void setFile(std::string path) { path_ = std::move(path); }
  void setDrawing(std::vector<DrawCommand> drawing) { drawing_ = std::move(drawing); }

 private:
  Bitmap pixelsOrBlank() const;

  Size size_;
  double scale_;
  std::string name_;
  std::string path_;  // read on the first call to pixels()
  RenderingMode renderingMode_ = RenderingMode::Automatic;
  ImageOrientation orientation_ = ImageOrientation::Up;
  double leftCap_ = 0;
  double topCap_ = 0;
  std::vector<DrawCommand> drawing_;
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const Bitmap> pixels_;
  mutable bool pixelsRead_ = false;
};

// An offscreen drawing surface: draw into graphics(), then take image() (pixels and the
// recorded drawing). Main thread only.
class ImageContext {
 public:
  // A scale of 0 takes the main screen's.
  ImageContext(Size size, bool opaque, double scale);

  GraphicsContext& graphics() { return graphics_; }
  std::shared_ptr<Image> image() const;

 private:
  Size size_;
  double scale_;
  Bitmap bitmap_;
  GraphicsContext graphics_;
};

}  // namespace ui
