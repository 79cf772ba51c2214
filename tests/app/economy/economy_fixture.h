#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/shell/UserModel.h"
#include "app/shell/testing/EconomyHandlers.h"
#include "platform/ui/navigation_controller.h"
#include "tests/app/shell/app_server_fixture.h"

// Economy screens against the loopback application server over real HTTP, with a logged-in
// user whose points and payout account each test chooses.
class EconomyScreens : public LoopbackScreens {
 protected:
  void SetUp() override {
    LoopbackScreens::SetUp();
    if (HasFatalFailure()) return;
    economy = app::testing::EconomyHandlers::install(*loopback);
  }

  static void logIn(double points = 0, const std::string& payoutAccount = "") {
    auto user = foundation::make<UserModel>();
    user->setUserID("500");
    user->setSex(2);
    user->setMoneyIntegral(points);
    user->setAlipayAccont(payoutAccount);
    UserModel::reloadWithModel(*user);
    UserModel::SaveLogIN(true);
  }

  // The screen as the root of a navigation stack, its first answers in.
  template <class T>
  std::shared_ptr<T> open(std::shared_ptr<T> screen) {
    stack = h.showInNavigation(screen);
    settle();
    return screen;
  }

  // What was pushed over the root, or null.
  std::shared_ptr<ui::ViewController> pushed() {
    h.advance(ui::NavigationController::kTransitionDuration);
    const auto screens = stack->viewControllers();
    return screens.size() > 1 ? screens.back() : nullptr;
  }

  std::shared_ptr<app::testing::EconomyHandlers> economy;
  std::shared_ptr<ui::NavigationController> stack;
};
