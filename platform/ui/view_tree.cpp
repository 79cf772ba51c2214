#include "platform/ui/view_tree.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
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
    line += " text=" + quoted(label->text());
  }
  if (const auto* button = dynamic_cast<const Button*>(&view)) {
    if (!button->currentTitle().empty()) line += " title=" + quoted(button->currentTitle());
    if (auto image = button->currentImage(); image && !image->name().empty()) line += " image=" + quoted(image->name());
  }
  if (const auto* field = dynamic_cast<const TextField*>(&view)) {
    if (!field->text().empty()) line += " text=" + quoted(field->text());
    if (!field->placeholder().empty()) line += " placeholder=" + quoted(field->placeholder());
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
