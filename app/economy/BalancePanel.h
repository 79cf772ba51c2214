#pragma once

#include <memory>

#include "platform/ui/label.h"
#include "platform/ui/view.h"

// The header of the balance screens (coins, points): a pink panel across the screen with the
// balance in large white bold figures. Main thread only.
struct BalancePanel {
  static constexpr double kHeight = 150;

  std::shared_ptr<ui::View> panel;
  std::shared_ptr<ui::Label> label;

  static BalancePanel make();
};
