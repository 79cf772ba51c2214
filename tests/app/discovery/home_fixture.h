#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/discovery/HomeVC.h"
#include "app/shell/models/HomeUsers.h"
#include "demo/appserver/discovery/HomeListHandlers.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/navigation_controller.h"
#include "tests/app/shell/app_server_fixture.h"

// One user as "/velqo/userlist" lists it.
inline foundation::Value listedUser(int id, int sex, const std::string& type = "") {
  foundation::Value user{{"user_id", id}, {"nick_name", "用户" + std::to_string(id)}, {"sex", sex},
                         {"head_image", ""}, {"signature", "签名"}};
  if (!type.empty()) user["user_type_id"] = type;
  return user;
}

// The home list against the loopback application server over real HTTP, its user table and
// banner filled by each test.
class HomeScreen : public LoopbackScreens {
 protected:
  void SetUp() override {
    LoopbackScreens::SetUp();
    if (HasFatalFailure()) return;
    home = demo::HomeListHandlers::install(*loopback);
  }

  // The logged-in user.
  static void logIn(double sex, const std::string& figureID = "", double vipLevel = 0) {
    auto user = foundation::make<UserModel>();
    user->setUserID("500");
    user->setSex(sex);
    user->setFigureID(figureID);
    user->setFigurelabel(figureID.empty() ? "" : "文艺");
    user->setVipLevel(vipLevel);
    UserModel::reloadWithModel(*user);
    UserModel::SaveLogIN(true);
  }

  // The home list as the root of a navigation stack, with its first answers in.
  std::shared_ptr<HomeVC> open() {
    screen = foundation::make<HomeVC>();
    stack = h.showInNavigation(screen);
    settle();
    return screen;
  }

  demo::ServerRequest lastUserListRequest() const {
    const auto requests = received(kUserListPath);
    return requests.empty() ? demo::ServerRequest() : requests.back();
  }

  // The ids of the listed users, in order.
  std::vector<std::string> listedIds() const {
    std::vector<std::string> ids;
    for (const auto& row : screen->muArrayData()) {
      if (auto user = std::dynamic_pointer_cast<HomeUsers>(row)) ids.push_back(user->userID());
    }
    return ids;
  }

  std::string filterTitle() const {
    auto item = screen->navigationItem().leftBarButtonItem();
    auto button = item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
    return button ? button->currentTitle() : "";
  }

  void fillUsers(int count, int sex) {
    std::vector<foundation::Value> users;
    for (int i = 1; i <= count; ++i) users.push_back(listedUser(i, sex));
    home->setUsers(std::move(users));
  }

  std::shared_ptr<demo::HomeListHandlers> home;
  std::shared_ptr<HomeVC> screen;
  std::shared_ptr<ui::NavigationController> stack;
};

// Ids "from" to "to" as texts.
inline std::vector<std::string> idRange(int from, int to) {
  std::vector<std::string> ids;
  for (int id = from; id <= to; ++id) ids.push_back(std::to_string(id));
  return ids;
}
