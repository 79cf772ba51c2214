#include <cmath>

#include "app/shell/categories/Button+Attribute.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"

void ButtonAttribute::setImageInsets(ui::Button& button) {
  const double divisor = ui::Screen::main().bounds().width() > 330 ? 2 : 2.3;
  const auto image = button.image();
  const ui::Size size = image ? image->size() : ui::Size{};
  const double down = std::fabs((button.frame().height() - size.height / divisor) / 2);
  const double across = std::fabs((button.frame().width() - size.width / divisor) / 2);
  button.setImageEdgeInsets({down, across, down, across});
}

void ButtonAttribute::setImageInsetsWithHeight(ui::Button& button, double side, double padding) {
  const double divisor = ui::Screen::main().bounds().width() > 330 ? 2 : 2.3;
  const auto image = button.image();
  const ui::Size size = image ? image->size() : ui::Size{};
  const double top = std::fabs((side - size.height / divisor) / 2);
  const double across = std::fabs((button.frame().width() - size.width / divisor) / 2);
  button.setImageEdgeInsets({top, across, top + padding, across});
}

std::string ButtonAttribute::title(const ui::Button& button) { return button.currentTitle(); }

void ButtonAttribute::setTitle(ui::Button& button, const std::string& title) { button.setTitle(title); }

ui::Color ButtonAttribute::colorNormal(const ui::Button& button) { return button.titleColor(ui::ControlState::Normal); }

void ButtonAttribute::setColorNormal(ui::Button& button, ui::Color color) {
  button.setTitleColor(color, ui::ControlState::Normal);
}

ui::Color ButtonAttribute::colorSelect(const ui::Button& button) {
  return button.titleColor(ui::ControlState::Selected);
}

void ButtonAttribute::setColorSelect(ui::Button& button, ui::Color color) {
  button.setTitleColor(color, ui::ControlState::Selected);
}
