#include "platform/ui/graphics_context.h"

#include "platform/ui/bitmap.h"
#include "platform/ui/image.h"

namespace ui {
namespace {

DrawCommand commandOf(DrawCommand::Kind kind, const Rect& rect = {}) {
  DrawCommand command;
  command.kind = kind;
  command.rect = rect;
  return command;
}

}  // namespace

Rect GraphicsContext::toPixels(const Rect& rect) const {
  return {rect.x() * scale_, rect.y() * scale_, rect.width() * scale_, rect.height() * scale_};
}

void GraphicsContext::addPath(const Path& path) {
  for (const auto& element : path.elements()) {
    switch (element.operation) {
      case Path::Operation::Move:
        path_.moveTo(element.points[0]);
        break;
      case Path::Operation::Line:
        path_.addLineTo(element.points[0]);
        break;
      case Path::Operation::QuadCurve:
        path_.addQuadCurveTo(element.points[0], element.points[1]);
        break;
      case Path::Operation::Curve:
        path_.addCurveTo(element.points[0], element.points[1], element.points[2]);
        break;
      case Path::Operation::Arc:
        path_.addArc(element.points[0], element.radius, element.startAngle, element.endAngle, element.clockwise);
        break;
      case Path::Operation::Rectangle:
        path_.addRect(element.rect);
        break;
      case Path::Operation::Close:
        path_.closeSubpath();
        break;
    }
  }
}

void GraphicsContext::strokePath() {
  DrawCommand command = commandOf(DrawCommand::Kind::StrokePath);
  command.path = std::exchange(path_, Path{});
  command.color = strokeColor_;
  command.lineWidth = lineWidth_;
  commands_.push_back(std::move(command));
}

void GraphicsContext::fillPath() {
  DrawCommand command = commandOf(DrawCommand::Kind::FillPath);
  command.path = std::exchange(path_, Path{});
  command.color = fillColor_;
  commands_.push_back(std::move(command));
}

void GraphicsContext::fillRect(const Rect& rect) {
  DrawCommand command = commandOf(DrawCommand::Kind::FillRect, rect);
  command.color = fillColor_;
  commands_.push_back(std::move(command));
  if (target_) target_->fill(toPixels(rect), fillColor_);
}

void GraphicsContext::strokeRect(const Rect& rect) {
  DrawCommand command = commandOf(DrawCommand::Kind::StrokeRect, rect);
  command.color = strokeColor_;
  command.lineWidth = lineWidth_;
  commands_.push_back(std::move(command));
}

void GraphicsContext::clearRect(const Rect& rect) {
  commands_.push_back(commandOf(DrawCommand::Kind::ClearRect, rect));
  if (target_) target_->clear(toPixels(rect));
}

void GraphicsContext::drawImage(const std::shared_ptr<Image>& image, const Rect& rect) {
  if (!image) return;
  DrawCommand command = commandOf(DrawCommand::Kind::Image, rect);
  command.image = image;
  commands_.push_back(std::move(command));
  if (!target_) return;
  if (auto pixels = image->pixels()) target_->draw(*pixels, toPixels(rect));
}

void GraphicsContext::drawText(std::string text, const Rect& rect, const Font& font, Color color) {
  DrawCommand command = commandOf(DrawCommand::Kind::Text, rect);
  command.text = std::move(text);
  command.font = font;
  command.color = color;
  commands_.push_back(std::move(command));
}

}  // namespace ui
