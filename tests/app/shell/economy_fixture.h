#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/shell/models/UserModel.h"
#include "demo/appserver/economy/EconomyHandlers.h"
#include "tests/app/shell/app_server_fixture.h"

// Economy screens against the loopback application server over real HTTP, with a logged-in
// user whose points and payout account each test chooses.
class EconomyScreens : public LoopbackStackScreens {
 protected:
  void SetUp() override {
    LoopbackStackScreens::SetUp();
    if (HasFatalFailure()) return;
    economy = demo::EconomyHandlers::install(*loopback);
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

  std::shared_ptr<demo::EconomyHandlers> economy;
};
