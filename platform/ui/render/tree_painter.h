#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <cairo.h>

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/graphics_context.h"

namespace ui {

class Image;
class Layer;
class TextField;
class TextView;
class View;

// Walks a view tree and paints it onto a cairo context whose user space is the points of the
// view being painted. One painter serves one picture: it keeps the pixel surfaces of the
// images it drew, so an image used by many views (icons in table rows) is converted once.
class TreePainter {
 public:
  explicit TreePainter(cairo_t* cr) : cr_(cr) {}
  ~TreePainter();
  TreePainter(const TreePainter&) = delete;
  TreePainter& operator=(const TreePainter&) = delete;

  // `view` and its subtree. With `placed`, in its superview's coordinates (position and
  // transform applied); without, in its own.
  void paintView(const View& view, bool placed);
  // How many images without pixels were painted, as crossed grey boxes.
  std::size_t standInImages() const { return standInImages_; }

 private:
  void paintLayer(const Layer& layer);
  // Hidden and fully transparent layers are skipped; others are placed (with `placed`),
  // faded as one picture, and painted by paintLayerBody().
  template <class Inside>
  void paintPlaced(const Layer& layer, bool placed, const Inside& inside);
  // Background, contents, then (under the layer's clip when it masks) `inside`, then border.
  template <class Inside>
  void paintLayerBody(const Layer& layer, const std::optional<Color>& background, const Inside& inside);
  // What a view looks like on the phone beyond the drawing it recorded: fields, text views and
  // the small controls.
  void paintOwnLook(const View& view);
  void paintTextField(const TextField& field);
  void paintTextView(const TextView& view);
  void paintBarChrome(const View& view);
  void replay(const std::vector<DrawCommand>& commands);
  void paintImage(const std::shared_ptr<Image>& image, const Rect& rect);
  void addPath(const Path& path);
  void roundedRect(const Rect& rect, double radius);
  void setColor(Color color);
  cairo_surface_t* surfaceOf(const Image& image);

  cairo_t* cr_;
  std::map<const Image*, cairo_surface_t*> surfaces_;
  std::size_t standInImages_ = 0;
};

}  // namespace ui
