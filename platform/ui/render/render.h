#pragma once

#include <cstddef>
#include <string_view>

#include "platform/ui/bitmap.h"

namespace ui {

class View;
class Window;

// Pictures of view trees, as the phone would draw them: each visible view's layer (background,
// contents, border, corner radius, clipping, opacity, transform, at the end state of the
// animations on it), then what the view drew (labels' text, images, paths), then its sublayers
// and subviews in order. Hidden views and their subtrees draw nothing; images without pixels
// (a bundle image whose file is missing) draw as a grey box. Main thread only.

// `view` and its subtree, in its bounds, at `scale` pixels per point. Its own position and
// transform are left out; its opacity counts. Transparent where nothing is drawn.
Bitmap renderView(const View& view, double scale);

// The window's tree at the main screen's scale (or `scale`), with the keyboard over its bottom
// while a field or text view of it edits, and the edit menu and the action sheet on top when
// they are up in it; the key window also shows the status bar (unless hidden) and the alert on
// top, if one is up.
Bitmap renderWindow(const Window& window);
Bitmap renderWindow(const Window& window, double scale);

// How many images without pixels the window's picture shows as crossed grey boxes.
std::size_t countStandInImages(const Window& window);

// renderWindow() written as a PNG file (atomically); false when it could not be written.
bool renderPng(const Window& window, std::string_view path);

}  // namespace ui
