#pragma once

namespace ui {
class Button;
}  // namespace ui

// The button category Attribute: picture insets that draw the normal picture at half its size
// (at 1/2.3 on screens 330 points wide or less), centred. Main thread only.
struct ButtonAttribute {
  // Centred in the whole button.
  static void setImageInsets(ui::Button& button);
  // Centred in a square of side `side` at the top of the button, with `padding` more room
  // below it.
  static void setImageInsetsWithHeight(ui::Button& button, double side, double padding);
};
