#pragma once

#include <string>
#include <string_view>

#include "platform/ui/attributed_string.h"

// Texts whose parts between "<red>" and "</red>" are drawn in the system red; the tags
// themselves are not shown. An unclosed "<red>" runs red to the end.
namespace red_markup {

// The text without its tags.
std::string plain(std::string_view marked);
ui::AttributedString attributed(std::string_view marked);
// The same with the tagged parts in `color`.
ui::AttributedString attributed(std::string_view marked, ui::Color color);

}  // namespace red_markup
