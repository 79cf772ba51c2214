#pragma once

#include <memory>

#include "platform/ui/image.h"
#include "platform/ui/view.h"

namespace ui {

// Shows an image, placed by the content mode. Does not take touches unless told to.
// Main thread only.
class ImageView : public View {
  FOUNDATION_CLASS(ImageView)

 public:
  explicit ImageView(Rect frame = {});
  // Sized to the image, at the origin.
  static std::shared_ptr<ImageView> withImage(std::shared_ptr<Image> image);

  const std::shared_ptr<Image>& image() const { return image_; }
  void setImage(std::shared_ptr<Image> image);
  const std::shared_ptr<Image>& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::shared_ptr<Image> image);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  // The image on show now.
  const std::shared_ptr<Image>& currentImage() const {
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
  }

  Size sizeThatFits(Size size) const override;
  void drawRect(GraphicsContext& context, Rect rect) override;
  // Where the content mode puts an image of `size` in `bounds`.
  static Rect placement(ContentMode mode, Size size, const Rect& bounds);

 private:
  std::shared_ptr<Image> image_;
  std::shared_ptr<Image> highlightedImage_;
  bool highlighted_ = false;
};

}  // namespace ui
