/*
 * Builds rounded two-state buttons. make registers title colours and backgrounds for the normal
 * and selected states, and setSelected switches between them and redraws the outline, so callers
 * should change the selection through it.
 */
#include "app/account/profile/WordButton.h"

#include "app/shell/categories/View+AddLayer.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

namespace word_button {

namespace {

ui::Color outline() { return ui::Color::hex("3c3f41"); }

}  // namespace

std::shared_ptr<ui::Button> make(ui::Rect frame, const std::string& title) {
  auto button = foundation::make<ui::Button>(frame);
  button->setTitle(title);
  button->titleLabel().setFont(ui::Font::system(kFontSize));
  button->setTitleColor(outline());
  button->setTitleColor(ui::Color::white(), ui::ControlState::Selected);
  button->setBackgroundImage(ui::Image::named("write"));
  button->setBackgroundImage(ui::Image::named("hong"), ui::ControlState::Selected);
  // Half the height as radius gives fully round ends: 18.5 for a height of 37.
  ViewAddLayer::addborderColor(*button, outline(), kBorderWidth, frame.height() / 2);
  return button;
}

void setSelected(ui::Button& button, bool selected) {
  button.setSelected(selected);
  // The outline is not registered per state, so it has to be redrawn with each change.
  ViewAddLayer::addborderColor(button, selected ? ui::Color::clear() : outline(), kBorderWidth,
                               button.frame().height() / 2);
}

}  // namespace word_button
