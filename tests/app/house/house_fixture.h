/*
 * Gives the house tests a logged-in user and two server handlers to stock, script and inspect.
 * SetUp() depends on its order: the base fixture provides loopback, the handlers are installed on
 * it, and logIn() then builds the user's picture address from its host. Derived fixtures call this
 * SetUp() first and show their own screen afterwards.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/house/HouseClasses.h"
#include "app/shell/models/UserModel.h"
#include "demo/appserver/discovery/FriendListHandlers.h"
#include "demo/appserver/house/HouseHandlers.h"
#include "platform/services/local_notifications.h"
#include "tests/app/shell/app_server_fixture.h"

// House screens against the loopback application server over real HTTP, with the logged-in
// user "500" ("小明").
class HouseScreens : public LoopbackStackScreens {
 protected:
  static constexpr const char* kUserID = "500";
  static constexpr const char* kNickName = "小明";

  HouseScreens() { house::registerClasses(); }

  void SetUp() override {
    LoopbackStackScreens::SetUp();
    // Dereferences loopback, so it must not be reached when the base SetUp() has failed.
    if (HasFatalFailure()) return;
    houses = demo::HouseHandlers::install(*loopback);
    friends = demo::FriendListHandlers::install(*loopback);
    logIn();
  }

  // A picture address on the loopback server, which answers it at once (with 404).
  std::string pictureURL(const std::string& name) const { return loopback->hosts()[0] + "img/" + name; }

  void logIn() {
    auto user = foundation::make<UserModel>();
    user->setUserID(kUserID);
    user->setNicename(kNickName);
    user->setHeadimgpath(pictureURL("me.jpg"));
    user->setSex(1);
    UserModel::reloadWithModel(*user);
    UserModel::SaveLogIN(true);
  }

  static std::vector<services::LocalNotification> reminders() {
    return services::LocalNotifications::shared().scheduled();
  }

  // Tests use it to set the server's answers and to read what the app posted.
  std::shared_ptr<demo::HouseHandlers> houses;
  std::shared_ptr<demo::FriendListHandlers> friends;
};
