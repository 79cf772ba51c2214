/*
 * Checks a view tree for text too close in colour to the picture under it, button images larger
 * than their button, and labels that cut their text. For the first, Walk flattens the tree into
 * paints and texts in the root's coordinates, kept in painting order. lowContrastTexts samples
 * each text's box point by point, and topmostAt searches the paints made before that text from the
 * top down. The other two checks recurse through the tree on their own.
 */
#include "tests/app/pictures/contrast_fixture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "platform/foundation/format.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/button.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/tab_bar.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "platform/ui/view_tree.h"

namespace picture_checks {
namespace {

// Painted in order: a colour fill, or a picture's pixels stretched over its rectangle.
struct Paint {
  ui::Rect rect;  // in the root's coordinates, clipped
  ui::Rect placed;  // where the picture is drawn whole
  std::shared_ptr<const ui::Bitmap> pixels;
  std::string name;
};

// The rect is clipped, so only the visible part is sampled. paintsBelow is the length of the paint
// list when the text was drawn, so later paints are not taken for its background.
struct Text {
  std::string text;
  ui::Color color;
  ui::Rect rect;
  std::size_t paintsBelow = 0;
};

// Turns a gamma-encoded channel from 0 to 1 into linear light, which luminance can weight and add:
// 0.5 gives about 0.214.
double channel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double luminance(ui::Color c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b); }

class Walk {
 public:
  explicit Walk(const ui::View& root) : root_(root) {}

  void view(const ui::View& view, ui::Rect clip) {
    if (view.isHidden() || view.alpha() < 0.01) return;
    const ui::Rect box = rectOf(view, view.bounds());
    // clip is a copy, so narrowing it reaches this view's drawing and its subviews but not its
    // siblings.
    if (view.clipsToBounds()) clip = clip.intersection(box);
    if (const auto background = view.backgroundColor(); background && background->a >= 0.5) fill(box, clip);
    const auto* bar = dynamic_cast<const ui::NavigationBar*>(&view);
    const auto* tabs = dynamic_cast<const ui::TabBar*>(&view);
    // A bar without a background image counts as a fill even with no background colour, so
    // pictures behind it are not blamed for its texts.
    if ((bar && !bar->backgroundImage()) || (tabs && !tabs->backgroundImage())) fill(box, clip);
    for (const ui::DrawCommand& command : view.drawing()) {
      const ui::Rect rect = rectOf(view, command.rect);
      if (command.kind == ui::DrawCommand::Kind::Image && command.image) {
        if (auto pixels = command.image->pixels()) {
          paints_.push_back({rect.intersection(clip), rect, std::move(pixels), command.image->name()});
        }
      } else if (command.kind == ui::DrawCommand::Kind::FillRect && command.color.a >= 0.5) {
        fill(rect, clip);
      } else if (command.kind == ui::DrawCommand::Kind::Text) {
        texts_.push_back({command.text, command.color, rect.intersection(clip), paints_.size()});
      }
    }
    for (const auto& subview : view.subviews()) this->view(*subview, clip);
  }

  const std::vector<Paint>& paints() const { return paints_; }
  const std::vector<Text>& texts() const { return texts_; }

 private:
  ui::Rect rectOf(const ui::View& view, const ui::Rect& rect) const { return view.convertRectTo(rect, &root_); }
  void fill(const ui::Rect& rect, const ui::Rect& clip) { paints_.push_back({rect.intersection(clip), rect, nullptr, ""}); }

  const ui::View& root_;
  std::vector<Paint> paints_;
  std::vector<Text> texts_;
};

// The topmost of the first `count` paints that covers the point: a fill, or a picture whose
// pixel there is mostly opaque (its colour then); nothing where none does.
const Paint* topmostAt(const std::vector<Paint>& paints, std::size_t count, ui::Point point, ui::Color& pixel) {
  for (std::size_t i = count; i-- > 0;) {
    const Paint& paint = paints[i];
    if (!paint.rect.contains(point)) continue;
    // pixel stays untouched for a fill, so the caller must look at pixels before using the colour.
    if (!paint.pixels) return &paint;
    const ui::Bitmap& bitmap = *paint.pixels;
    // Maps from the whole placement, as the clipped rect would shift and stretch the picture. At x
    // 60.5, a 200-pixel bitmap placed at 10 and 100 wide gives column 101. The clamp below keeps
    // edge points inside the bitmap.
    const int x = static_cast<int>((point.x - paint.placed.x()) / paint.placed.width() * bitmap.width);
    const int y = static_cast<int>((point.y - paint.placed.y()) / paint.placed.height() * bitmap.height);
    const ui::Color colour = bitmap.pixel(std::clamp(x, 0, bitmap.width - 1), std::clamp(y, 0, bitmap.height - 1));
    if (colour.a < 0.5) continue;
    pixel = colour;
    return &paint;
  }
  return nullptr;
}

}  // namespace

double contrastRatio(ui::Color a, ui::Color b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<LowContrast> lowContrastTexts(const ui::View& root, double minimum, double share) {
  Walk walk(root);
  walk.view(root, root.bounds());
  std::vector<LowContrast> found;
  for (const Text& text : walk.texts()) {
    int points = 0;
    int low = 0;
    LowContrast worst{text.text, "", 21, 0};
    // Samples at the middle of whole units. A box starting at 10.6 first tries 10.5, which lies
    // outside it and is dropped by the contains test.
    for (double y = std::floor(text.rect.y()) + 0.5; y < text.rect.maxY(); y += 1) {
      for (double x = std::floor(text.rect.x()) + 0.5; x < text.rect.maxX(); x += 1) {
        if (!text.rect.contains({x, y})) continue;
        ++points;
        ui::Color pixel;
        const Paint* under = topmostAt(walk.paints(), text.paintsBelow, {x, y}, pixel);
        // Points on a fill or on nothing are already counted in points, so they lower the share: a
        // text half on a fill reaches 0.5 at most.
        if (!under || !under->pixels) continue;
        const double ratio = contrastRatio(text.color, pixel);
        if (ratio >= minimum) continue;
        ++low;
        if (ratio < worst.ratio) {
          worst.ratio = ratio;
          worst.picture = under->name;
        }
      }
    }
    // A fully clipped text has no points, and 0 < 0 alone would let it through to a division by
    // zero. With share 0.1, a box of 800 points needs 80 low ones.
    if (points == 0 || low < share * points) continue;
    worst.share = static_cast<double>(low) / points;
    found.push_back(worst);
  }
  return found;
}

std::vector<std::string> overflowingImages(const ui::View& root) {
  std::vector<std::string> found;
  if (root.isHidden()) return found;
  const auto* button = dynamic_cast<const ui::Button*>(&root);
  const auto image = button ? button->currentImage() : nullptr;
  for (const auto& subview : image ? root.subviews() : std::vector<std::shared_ptr<ui::View>>{}) {
    // The button's image view: the image at its own size where the insets put it.
    if (!dynamic_cast<const ui::ImageView*>(subview.get()) || subview->isHidden()) continue;
    const ui::Rect shown = subview->frame();
    const ui::Rect bounds = root.bounds();
    // Half a unit of tolerance: in a button 44 wide, 44.4 passes and 44.6 is reported.
    constexpr double kSlack = 0.5;
    // Where it sits is the screen's business (an inset may move it past an edge); its size is
    // the picture's.
    if (shown.width() > bounds.width() + kSlack || shown.height() > bounds.height() + kSlack) {
      found.push_back(foundation::format("%@ %.0fx%.0f in %@ %.0fx%.0f", image->name(), shown.width(), shown.height(),
                                         std::string(root.className()), bounds.width(), bounds.height()));
    }
  }
  for (const auto& subview : root.subviews()) {
    const auto more = overflowingImages(*subview);
    found.insert(found.end(), more.begin(), more.end());
  }
  return found;
}

namespace {

void collectCut(const ui::View& view, const ui::View& root, std::vector<std::string>& cut) {
  if (view.isHidden() || view.alpha() < 0.01) return;
  if (const auto* label = dynamic_cast<const ui::Label*>(&view); label && !label->text().empty()) {
    // A label parked off the root shows nothing there, whatever its bounds hold; one without
    // width or height shows nothing anywhere.
    const ui::Rect bounds = view.bounds();
    // The size tests keep an empty label from counting as parked: its empty rectangle meets
    // nothing, just like one that lies off the root.
    const bool parked = bounds.width() > 0 && bounds.height() > 0 &&
                        view.convertRectTo(bounds, &root).intersection(root.bounds()).isEmpty();
    if (!parked && label->shownText() != label->text()) cut.push_back(ui::describeView(view));
  }
  for (const auto& child : view.subviews()) collectCut(*child, root, cut);
}

}  // namespace

std::vector<std::string> cutTexts(const ui::View& root) {
  std::vector<std::string> cut;
  collectCut(root, root, cut);
  return cut;
}

}  // namespace picture_checks
