#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/house/HouseClasses.h"
#include "app/shell/UserModel.h"
#include "app/shell/testing/FriendListHandlers.h"
#include "app/shell/testing/HouseHandlers.h"
#include "platform/services/local_notifications.h"
#include "platform/ui/navigation_controller.h"
#include "tests/app/shell/app_server_fixture.h"

// House screens against the loopback application server over real HTTP, with the logged-in
// user "500" ("小明").
class HouseScreens : public LoopbackScreens {
 protected:
  static constexpr const char* kUserID = "500";
  static constexpr const char* kNickName = "小明";

  HouseScreens() { house::registerClasses(); }

  void SetUp() override {
    LoopbackScreens::SetUp();
    if (HasFatalFailure()) return;
    houses = app::testing::HouseHandlers::install(*loopback);
    friends = app::testing::FriendListHandlers::install(*loopback);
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

  static std::vector<services::LocalNotification> reminders() {
    return services::LocalNotifications::shared().scheduled();
  }

  std::shared_ptr<app::testing::HouseHandlers> houses;
  std::shared_ptr<app::testing::FriendListHandlers> friends;
  std::shared_ptr<ui::NavigationController> stack;
};
