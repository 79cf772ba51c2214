/*
 * Cuts a text down to the span between its outermost characters that are neither space nor tab.
 */
#include "app/discovery/bottles/BottleText.h"

namespace bottle_text {

std::string trimSpacesAndTabs(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  // Nothing but spaces and tabs, or no text at all: the result is empty.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace bottle_text
