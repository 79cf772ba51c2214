#pragma once

#include <string>

#include "platform/ui/color.h"

namespace ui {
class Button;
}  // namespace ui

// The button category Attribute: picture insets that draw the normal picture at half its size
// (at 1/2.3 on screens 330 points wide or less), centred. Main thread only.
struct ButtonAttribute {
  // The title label's text / the title for the normal state.
  static std::string title(const ui::Button& button);
  static void setTitle(ui::Button& button, const std::string& title);
  // Title colours of the normal and the selected state.
  static ui::Color colorNormal(const ui::Button& button);
  static void setColorNormal(ui::Button& button, ui::Color color);
  static ui::Color colorSelect(const ui::Button& button);
  static void setColorSelect(ui::Button& button, ui::Color color);
  // Centred in the whole button.
  static void setImageInsets(ui::Button& button);
  // Centred in a square of side `side` at the top of the button, with `padding` more room
  // below it.
  static void setImageInsetsWithHeight(ui::Button& button, double side, double padding);
};
