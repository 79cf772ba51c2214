#pragma once

#include <memory>
#include <vector>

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

  // Frames shown in turn, a cycle every animationDuration seconds, while animating (recorded:
  // nothing is drawn).
  const std::vector<std::shared_ptr<Image>>& animationImages() const { return animationImages_; }
  void setAnimationImages(std::vector<std::shared_ptr<Image>> images) { animationImages_ = std::move(images); }
  double animationDuration() const { return animationDuration_; }
  void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
  void startAnimating() { animating_ = !animationImages_.empty(); }
  void stopAnimating() { animating_ = false; }
  bool isAnimating() const { return animating_; }

  Size sizeThatFits(Size size) const override;
  void drawRect(GraphicsContext& context, Rect rect) override;
  // Where the content mode puts an image of `size` in `bounds`.
  static Rect placement(ContentMode mode, Size size, const Rect& bounds);

 private:
  std::shared_ptr<Image> image_;
  std::shared_ptr<Image> highlightedImage_;
  bool highlighted_ = false;
  std::vector<std::shared_ptr<Image>> animationImages_;
  double animationDuration_ = 0;
  bool animating_ = false;
};

}  // namespace ui
