#pragma once

#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/geometry.h"

// The rounded word buttons of the topic and character-type pickers: dark outline and title
// ("3c3f41") on white ("write"), white title on rose ("hong") without outline when selected.
// Main thread only.
namespace word_button {

inline constexpr double kFontSize = 16;
inline constexpr double kHeight = 37;
inline constexpr double kBorderWidth = 1.2;

std::shared_ptr<ui::Button> make(ui::Rect frame, const std::string& title);
// Selects or unselects the button and gives it the matching outline.
void setSelected(ui::Button& button, bool selected);

}  // namespace word_button
