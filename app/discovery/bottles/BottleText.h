#pragma once

#include <string>
#include <string_view>

namespace bottle_text {

// The text without spaces and tabs at either end; line breaks stay.
std::string trimSpacesAndTabs(std::string_view text);

}  // namespace bottle_text
