#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/shell/UserModel.h"
#include "app/shell/testing/DiscoveryHandlers.h"
#include "platform/ui/navigation_controller.h"
#include "tests/app/shell/app_server_fixture.h"

// The finding screens against the loopback application server over real HTTP, its tables
// filled by each test.
class DiscoveryScreens : public LoopbackScreens {
 protected:
  void SetUp() override {
    LoopbackScreens::SetUp();
    if (HasFatalFailure()) return;
    finding = app::testing::DiscoveryHandlers::install(*loopback);
  }

  // The logged-in user.
  static void logIn(double sex, const std::string& userID = "500") {
    auto user = foundation::make<UserModel>();
    user->setUserID(userID);
    user->setSex(sex);
    UserModel::reloadWithModel(*user);
    UserModel::SaveLogIN(true);
  }

  std::shared_ptr<app::testing::DiscoveryHandlers> finding;
};
