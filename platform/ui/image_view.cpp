#include "platform/ui/image_view.h"

#include <algorithm>

namespace ui {

ImageView::ImageView(Rect frame) : View(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
}

std::shared_ptr<ImageView> ImageView::withImage(std::shared_ptr<Image> image) {
  const Size size = image ? image->size() : Size{};
  auto view = foundation::make<ImageView>(Rect{{0, 0}, size});
  view->setImage(std::move(image));
  return view;
}

void ImageView::setImage(std::shared_ptr<Image> image) {
  image_ = std::move(image);
  setNeedsDisplay();
}

void ImageView::setHighlightedImage(std::shared_ptr<Image> image) {
  highlightedImage_ = std::move(image);
  setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  setNeedsDisplay();
}

Size ImageView::sizeThatFits(Size) const { return currentImage() ? currentImage()->size() : Size{}; }

Rect ImageView::placement(ContentMode mode, Size size, const Rect& bounds) {
  const double w = size.width;
  const double h = size.height;
  switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
      return bounds;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      if (w <= 0 || h <= 0) return bounds;
      const double sx = bounds.width() / w;
      const double sy = bounds.height() / h;
      const double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      return {bounds.midX() - w * s / 2, bounds.midY() - h * s / 2, w * s, h * s};
    }
    case ContentMode::Center:
      return {bounds.midX() - w / 2, bounds.midY() - h / 2, w, h};
    case ContentMode::Top:
      return {bounds.midX() - w / 2, bounds.minY(), w, h};
    case ContentMode::Bottom:
      return {bounds.midX() - w / 2, bounds.maxY() - h, w, h};
    case ContentMode::Left:
      return {bounds.minX(), bounds.midY() - h / 2, w, h};
    case ContentMode::Right:
      return {bounds.maxX() - w, bounds.midY() - h / 2, w, h};
  }
  return bounds;
}

void ImageView::drawRect(GraphicsContext& context, Rect rect) {
  if (const auto& image = currentImage()) context.drawImage(image, placement(contentMode(), image->size(), rect));
}

}  // namespace ui
