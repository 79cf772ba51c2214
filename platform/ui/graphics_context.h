#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/path.h"

namespace ui {

class Image;
struct Bitmap;

// One recorded drawing step, with the state it was drawn in.
struct DrawCommand {
  enum class Kind { FillRect, StrokeRect, ClearRect, FillPath, StrokePath, Image, Text };
  Kind kind = Kind::FillRect;
  Rect rect;
  Path path;
  Color color;
  double lineWidth = 1;
  std::shared_ptr<Image> image;
  std::string text;
  Font font;
};

// Where views draw and image contexts paint: every call is recorded in order; with a bitmap
// attached, rectangle fills, clears and images are also painted into it (paths and text are
// only recorded). Main thread only, like all drawing.
class GraphicsContext {
 public:
  // `target` is painted at `scale` pixels per point. Not owned: the caller keeps it alive.
  explicit GraphicsContext(Bitmap* target = nullptr, double scale = 1) : target_(target), scale_(scale) {}

  void setFillColor(Color color) { fillColor_ = color; }
  void setStrokeColor(Color color) { strokeColor_ = color; }
  void setLineWidth(double width) { lineWidth_ = width; }
  Color fillColor() const { return fillColor_; }
  Color strokeColor() const { return strokeColor_; }
  double lineWidth() const { return lineWidth_; }

  // The current path, consumed by strokePath() and fillPath().
  void moveTo(Point p) { path_.moveTo(p); }
  void addLineTo(Point p) { path_.addLineTo(p); }
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    path_.addArc(center, radius, startAngle, endAngle, clockwise);
  }
  void addRect(const Rect& rect) { path_.addRect(rect); }
  void addPath(const Path& path);
  void closePath() { path_.closeSubpath(); }
  void strokePath();
  void fillPath();

  void fillRect(const Rect& rect);
  void strokeRect(const Rect& rect);
  void clearRect(const Rect& rect);
  void drawImage(const std::shared_ptr<Image>& image, const Rect& rect);
  void drawText(std::string text, const Rect& rect, const Font& font, Color color);

  const std::vector<DrawCommand>& commands() const { return commands_; }
  std::vector<DrawCommand> takeCommands() { return std::move(commands_); }

 private:
  Rect toPixels(const Rect& rect) const;

  Bitmap* target_;  // Not owned.
  double scale_;
  Color fillColor_ = Color::black();
  Color strokeColor_ = Color::black();
  double lineWidth_ = 1;
  Path path_;
  std::vector<DrawCommand> commands_;
};

}  // namespace ui
