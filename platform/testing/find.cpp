#include "platform/testing/find.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"

namespace testkit {
namespace {

bool isShown(const ui::View& view) { return !view.isHidden() && view.alpha() >= 0.01; }

void collect(ui::View& view, const Matcher& matcher, Visibility visibility,
             std::vector<std::shared_ptr<ui::View>>& found) {
  if (visibility == Visibility::VisibleOnly && !isShown(view)) return;
  if (matcher(view)) found.push_back(view.self<ui::View>());
  const auto children = view.subviews();
  for (const auto& child : children) collect(*child, matcher, visibility, found);
}

// A text and where its view lies in the window.
struct PlacedText {
  std::string text;
  ui::Rect area;
};

void add(std::vector<PlacedText>& texts, const std::string& text, const ui::Rect& area) {
  if (!text.empty()) texts.push_back({text, area});
}

// `clip` (window coordinates), when given, is where the view can be seen: its texts count only
// when it shows there in part, a view that clips narrows it for what it holds, and a label
// counts with what its bounds show of its text.
void collectTexts(const ui::View& view, std::vector<PlacedText>& texts, TextsIn which, bool shown = false,
                  std::optional<ui::Rect> clip = std::nullopt) {
  if (!shown && !isShown(view)) return;
  bool seen = true;
  const ui::Rect area = view.convertRectTo(view.bounds(), nullptr);
  if (clip) {
    seen = !area.intersection(*clip).isEmpty();
    if (view.clipsToBounds()) {
      if (!seen) return;
      clip = area.intersection(*clip);
    }
  }
  if (seen) {
    const bool placeholders = which == TextsIn::WithPlaceholders;
    if (const auto* label = dynamic_cast<const ui::Label*>(&view)) {
      add(texts, clip ? label->shownText() : label->text(), area);
    }
    if (const auto* field = dynamic_cast<const ui::TextField*>(&view)) {
      add(texts, field->text().empty() && placeholders ? field->placeholder() : field->shownText(), area);
    }
    if (const auto* textView = dynamic_cast<const ui::TextView*>(&view)) {
      add(texts, textView->text().empty() && placeholders ? textView->placeholder() : textView->text(), area);
    }
    if (const auto* segments = dynamic_cast<const ui::SegmentedControl*>(&view)) {
      for (int i = 0; i < segments->numberOfSegments(); ++i) add(texts, segments->titleForSegment(i), area);
    }
  }
  for (const auto& child : view.subviews()) collectTexts(*child, texts, which, false, clip);
}

// Whether two texts stand on one line: their heights overlap by half the lower one's at least.
bool onOneLine(const ui::Rect& a, const ui::Rect& b) {
  const double overlap = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
  return overlap >= std::min(a.height(), b.height()) / 2;
}

// Top to bottom, and along a line (the texts that stand on one line with its topmost) left to
// right; texts of one place (a segmented control's titles) keep their own order.
std::vector<std::string> inReadingOrder(std::vector<PlacedText> placed) {
  const auto above = [](const PlacedText& a, const PlacedText& b) { return a.area.minY() < b.area.minY(); };
  const auto leftOf = [](const PlacedText& a, const PlacedText& b) { return a.area.minX() < b.area.minX(); };
  std::stable_sort(placed.begin(), placed.end(), above);
  std::vector<std::string> texts;
  for (auto line = placed.begin(); line != placed.end();) {
    auto end = std::next(line);
    while (end != placed.end() && onOneLine(line->area, end->area)) ++end;
    std::stable_sort(line, end, leftOf);
    for (; line != end; ++line) texts.push_back(std::move(line->text));
  }
  return texts;
}

}  // namespace

Matcher operator&&(Matcher a, Matcher b) {
  return {[a, b](const ui::View& view) { return a(view) && b(view); }, a.description + " and " + b.description};
}

Matcher anything() { return {nullptr, "any view"}; }

Matcher byTag(int tag) {
  return {[tag](const ui::View& view) { return view.tag() == tag; }, "tag " + std::to_string(tag)};
}

Matcher byText(std::string text) {
  return {[text](const ui::View& view) {
            if (const auto* label = dynamic_cast<const ui::Label*>(&view)) return label->text() == text;
            if (const auto* button = dynamic_cast<const ui::Button*>(&view)) return button->currentTitle() == text;
            if (const auto* field = dynamic_cast<const ui::TextField*>(&view)) {
              return field->text() == text || (field->text().empty() && field->placeholder() == text);
            }
            if (const auto* textView = dynamic_cast<const ui::TextView*>(&view)) {
              return textView->text() == text || (textView->text().empty() && textView->placeholder() == text);
            }
            return false;
          },
          "text \"" + text + "\""};
}

Matcher byClassName(std::string name) {
  return {[name](const ui::View& view) { return view.className() == name; }, "class " + name};
}

Matcher byAccessibilityId(std::string id) {
  return {[id](const ui::View& view) { return view.accessibilityIdentifier() == id; }, "accessibility id " + id};
}

Matcher byImage(std::string name) {
  return {[name](const ui::View& view) {
            const auto named = [&](const std::shared_ptr<ui::Image>& image) { return image && image->name() == name; };
            if (const auto* imageView = dynamic_cast<const ui::ImageView*>(&view)) return named(imageView->currentImage());
            if (const auto* button = dynamic_cast<const ui::Button*>(&view)) {
              return named(button->currentImage()) || named(button->currentBackgroundImage());
            }
            return false;
          },
          "image \"" + name + "\""};
}

Matcher inSight() {
  return {[](const ui::View& view) {
            ui::Rect shown = view.convertRectTo(view.bounds(), nullptr);
            for (const ui::View* around = view.superview(); around && !shown.isEmpty(); around = around->superview()) {
              // The outermost view is the window, which shows only what lies inside it.
              if (around->clipsToBounds() || !around->superview()) {
                shown = shown.intersection(around->convertRectTo(around->bounds(), nullptr));
              }
            }
            return !shown.isEmpty();
          },
          "in sight"};
}

std::vector<std::shared_ptr<ui::View>> findAllIn(ui::View& root, const Matcher& matcher, Visibility visibility) {
  std::vector<std::shared_ptr<ui::View>> found;
  collect(root, matcher, visibility, found);
  return found;
}

std::vector<std::string> textsIn(const ui::View& root, bool rootShown, TextsIn which) {
  std::vector<PlacedText> placed;
  collectTexts(root, placed, which, rootShown);
  std::vector<std::string> texts;
  for (auto& text : placed) texts.push_back(std::move(text.text));
  return texts;
}

std::vector<std::string> textsOnScreen(const ui::View& window, TextsIn which) {
  std::vector<PlacedText> placed;
  collectTexts(window, placed, which, false, window.bounds());
  return inReadingOrder(std::move(placed));
}

}  // namespace testkit
