#pragma once

#include <string>
#include <vector>

#include "platform/ui/color.h"

namespace ui {
class View;
}  // namespace ui

// Checks of what a screen draws on our pictures, on the view tree as the painter draws it: each
// view's background, then what it drew (pictures, texts), then its subviews, clipped where a
// view clips.
namespace picture_checks {

// The contrast of two colours as the web's accessibility guidelines measure it, 1 to 21.
double contrastRatio(ui::Color a, ui::Color b);

// A text drawn over one of our pictures where it hardly stands out.
struct LowContrast {
  std::string text;
  std::string picture;
  // The lowest contrast met, and the share of the text's box drawn on picture pixels that low.
  double ratio = 21;
  double share = 0;
};

// The texts of the tree (a window, or any view) a part of which, `share` of its box or more,
// lies on the pixels of a picture (an image with pixels: the bundle's, the servers') that it
// contrasts with below `minimum`. What a colour fill covers is no picture's business.
std::vector<LowContrast> lowContrastTexts(const ui::View& root, double minimum = 3, double share = 0.1);

// "name WxH in Class WxH" of every image a button shows larger than the button itself.
std::vector<std::string> overflowingImages(const ui::View& root);

// The tree's labels (as print describes them) whose bounds show less than their whole text, of
// those that show on the root's bounds.
std::vector<std::string> cutTexts(const ui::View& root);

}  // namespace picture_checks
