/*
 * Gives fields, lines and buttons one shared look; the caller adds each piece to a view and wires
 * up its actions.
 */
#include "app/account/login/AccountForm.h"

#include "platform/ui/font.h"
#include "platform/ui/label.h"

namespace account_form {

std::shared_ptr<ui::TextField> field(ui::Rect frame, const std::string& placeholder) {
  auto made = foundation::make<ui::TextField>(frame);
  made->setPlaceholder(placeholder);
  made->setFont(ui::Font::system(15));
  made->setBorderStyle(ui::TextBorderStyle::None);
  return made;
}

std::shared_ptr<ui::ImageView> underline(const ui::TextField& field) {
  constexpr double kLineHeight = 1;
  // Takes its height from the field but its width from the form: the password field, at y 250 and
  // 40 high, ends at 290, so its line fills y 289 to 290 and runs from x 30 to 290.
  auto line = foundation::make<ui::ImageView>(ui::Rect{kLeft, field.frame().maxY() - kLineHeight, kWidth, kLineHeight});
  line->setImage(ui::Image::named("icon_line"));
  return line;
}

std::shared_ptr<ui::Button> button(ui::Rect frame, const std::string& title, ui::Color color) {
  auto made = foundation::make<ui::Button>(frame);
  made->setTitle(title);
  made->setTitleColor(color);
  made->titleLabel().setFont(ui::Font::system(15));
  return made;
}

}  // namespace account_form
