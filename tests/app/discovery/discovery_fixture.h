#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "app/shell/AppGeneral.h"
#include "app/shell/screens/CusTabBarController.h"
#include "app/shell/models/UserModel.h"
#include "demo/appserver/discovery/DiscoveryHandlers.h"
#include "demo/appserver/discovery/HomeListHandlers.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_item.h"
#include "tests/app/shell/app_server_fixture.h"

// The finding screens against the loopback application server over real HTTP, its tables
// filled by each test.
class DiscoveryScreens : public LoopbackScreens {
 protected:
  void SetUp() override {
    LoopbackScreens::SetUp();
    if (HasFatalFailure()) return;
    finding = demo::DiscoveryHandlers::install(*loopback);
  }

  // The logged-in user.
  static void logIn(double sex, const std::string& userID = "500") {
    auto user = foundation::make<UserModel>();
    user->setUserID(userID);
    user->setSex(sex);
    UserModel::reloadWithModel(*user);
    UserModel::SaveLogIN(true);
  }

  std::shared_ptr<demo::DiscoveryHandlers> finding;
};

// The app launched and logged in over the loopback server, with the home list's and the
// finding paths answered.
class DiscoveryApp : public DiscoveryScreens {
 protected:
  void SetUp() override {
    DiscoveryScreens::SetUp();
    if (HasFatalFailure()) return;
    home = demo::HomeListHandlers::install(*loopback);
  }

  // Launches as the user with that sex and id and settles the launch's requests.
  void launch(double sex = 1, const std::string& userID = "500") {
    logIn(sex, userID);
    start(true);
    settle();
    tabs = AppGeneral::rootTabBar();
    ASSERT_TRUE(tabs);
  }

  std::shared_ptr<ui::NavigationController> tabStack(size_t tab) const {
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[tab]);
  }

  // The find tab's icons: selected, then unselected.
  std::pair<std::string, std::string> findIcons() const {
    auto item = tabs->viewControllers()[3]->tabBarItem();
    return {item->selectedImage()->name(), item->image()->name()};
  }

  std::shared_ptr<demo::HomeListHandlers> home;
  std::shared_ptr<CusTabBarController> tabs;
};
