#include "platform/ui/view_tree.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/switch.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"

namespace ui {
namespace {

void appendTree(const View& view, int depth, std::string& out) {
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += describeView(view);
  out += '\n';
  for (const auto& child : view.subviews()) appendTree(*child, depth + 1, out);
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string describeView(const View& view) {
  std::string line = std::string(view.className()) + " " + describe(view.frame());
  if (const auto* label = dynamic_cast<const Label*>(&view); label && !label->text().empty()) {
    // What shows, and the text it was cut from when its bounds cannot hold it all.
    const std::string shown = label->shownText();
    line += " text=" + quoted(shown);
    if (shown != label->text()) line += " cut from " + quoted(label->text());
  }
  if (const auto* button = dynamic_cast<const Button*>(&view)) {
    if (!button->currentTitle().empty()) line += " title=" + quoted(button->currentTitle());
    if (auto image = button->currentImage(); image && !image->name().empty()) line += " image=" + quoted(image->name());
  }
  if (const auto* field = dynamic_cast<const TextField*>(&view)) {
    if (!field->text().empty()) line += " text=" + quoted(field->shownText());
    if (!field->placeholder().empty()) line += " placeholder=" + quoted(field->placeholder());
  }
  if (const auto* textView = dynamic_cast<const TextView*>(&view)) {
    if (!textView->text().empty()) line += " text=" + quoted(textView->text());
    if (!textView->placeholder().empty()) line += " placeholder=" + quoted(textView->placeholder());
  }
  if (const auto* segments = dynamic_cast<const SegmentedControl*>(&view)) {
    for (int i = 0; i < segments->numberOfSegments(); ++i) line += " segment=" + quoted(segments->titleForSegment(i));
    const int selected = segments->selectedSegmentIndex();
    if (selected != SegmentedControl::kNoSegment) line += " selected=" + quoted(segments->titleForSegment(selected));
  }
  if (const auto* toggle = dynamic_cast<const Switch*>(&view)) line += toggle->isOn() ? " on" : " off";
  if (const auto* pages = dynamic_cast<const PageControl*>(&view)) {
    line += " page=" + std::to_string(pages->currentPage() + 1) + "/" + std::to_string(pages->numberOfPages());
  }
  if (const auto* imageView = dynamic_cast<const ImageView*>(&view)) {
    if (auto image = imageView->currentImage(); image && !image->name().empty()) line += " image=" + quoted(image->name());
  }
  if (view.tag() != 0) line += " tag=" + std::to_string(view.tag());
  if (view.isHidden()) line += " hidden";
  return line;
}

std::string describeTree(const View& root) {
  std::string out;
  appendTree(root, 0, out);
  return out;
}

}  // namespace ui
