/*
 * Builds the panel with its label inside and returns both, so the balance can be set without
 * searching the subviews.
 */
#include "app/economy/BalancePanel.h"

#include "platform/ui/screen.h"

BalancePanel BalancePanel::make() {
  const double width = ui::Screen::main().bounds().width();
  auto panel = foundation::make<ui::View>(ui::Rect{0, 0, width, kHeight});
  panel->setBackgroundColor(ui::Color::hex("fe4a7a"));
  // Leaves 40 points free above and below within the 150-point panel.
  auto label = foundation::make<ui::Label>(ui::Rect{0, 40, width, 70});
  label->setFont(ui::Font::named("Helvetica-Bold", 46));
  label->setTextColor(ui::Color::white());
  label->setTextAlignment(ui::TextAlignment::Center);
  panel->addSubview(label);
  return {panel, label};
}
