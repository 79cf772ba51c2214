/*
 * Both public functions drive one splitter, eachPart, so the plain text and the coloured text hold
 * the same characters in the same order.
 */
#include "app/shell/views/RedMarkup.h"

#include "platform/foundation/text.h"

namespace red_markup {

namespace {

constexpr std::string_view kOpenTag = "<red>";
constexpr std::string_view kCloseTag = "</red>";

// Calls part(text, red) for each stretch between tags, in order.
template <class Part>
void eachPart(std::string_view marked, Part part) {
  bool red = false;
  while (!marked.empty()) {
    // Searching for just the tag that flips the state turns "a<red>b</red>c" into a, red b, c. A
    // second "<red>" inside a red stretch is therefore kept as text.
    const std::string_view tag = red ? kCloseTag : kOpenTag;
    const auto at = marked.find(tag);
    part(marked.substr(0, at), red);
    if (at == std::string_view::npos) return;
    marked.remove_prefix(at + tag.size());
    red = !red;
  }
}

}  // namespace

std::string plain(std::string_view marked) {
  std::string out;
  eachPart(marked, [&](std::string_view part, bool) { out.append(part); });
  return out;
}

ui::AttributedString attributed(std::string_view marked) { return attributed(marked, ui::Color::red()); }

ui::AttributedString attributed(std::string_view marked, ui::Color color) {
  ui::AttributedString out;
  eachPart(marked, [&](std::string_view part, bool red) {
    // A text that starts with a tag yields an empty first part, which needs no run.
    if (part.empty()) return;
    ui::TextAttributes attributes;
    if (red) attributes.color = color;
    out.append(ui::AttributedString(std::string(part), attributes));
  });
  return out;
}

}  // namespace red_markup
