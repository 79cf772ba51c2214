#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/account/profile/ProfileUpdate.h"
#include "app/shell/models/UserModel.h"
#include "demo/appserver/account/ProfileHandlers.h"
#include "platform/ui/navigation_controller.h"
#include "tests/app/account/account_fixture.h"

// The profile screens: a logged-in woman whose own profile the loopback server keeps, and a
// navigation stack with a screen below the one under test.
class ProfileScreens : public AccountScreens {
 protected:
  void SetUp() override {
    AccountScreens::SetUp();
    if (HasFatalFailure()) return;
    profiles = demo::ProfileHandlers::install(*loopback, accounts);
    const foundation::Value own{{"user_id", "500"},   {"nick_name", "小红"},       {"sex", 2},
                                {"birthday", "1995-05-05"}, {"signature", "你好"}, {"tags", "旅行,音乐"},
                                {"hobby", "电影"},     {"user_type_text", "开朗"}, {"user_type_id", "3"}};
    profiles->setOwnProfile(own);
    foundation::Value reply = own;
    reply["result"] = 1;
    auto user = UserModel::modelObjectWithDictionary(reply);
    UserModel::reloadWithModel(*user);
    UserModel::SaveLogIN(true);
    below = foundation::make<BaseViewController>();
    stack = h.showInNavigation(below);
  }

  // Pushes the screen over `below` and lets its loading requests be answered.
  template <class T>
  std::shared_ptr<T> push(std::shared_ptr<T> screen) {
    stack->pushViewController(screen, false);
    settle();
    h.runUntilIdle();
    return screen;
  }

  // The parameters of every profile update sent so far.
  std::vector<foundation::Value> updates() const {
    std::vector<foundation::Value> sent;
    for (const auto& request : received(kUpdateInfoPath)) sent.push_back(request.paramValues());
    return sent;
  }

  // The objects posted under that name since the last clear.
  std::vector<foundation::Value> posted(const std::string& name) {
    std::vector<foundation::Value> objects;
    for (const auto& entry : h.notifications().entries()) {
      if (entry.name == name) objects.push_back(entry.object);
    }
    return objects;
  }

  std::shared_ptr<demo::ProfileHandlers> profiles;
  std::shared_ptr<BaseViewController> below;
};

// The ten editable keys every profile update carries.
inline const std::vector<std::string>& profileKeys() {
  static const std::vector<std::string> keys{"head_image", "nick_name",  "birthday", "signature",      "occupation",
                                             "tags",       "audio_sign", "hobby",    "user_type_text", "user_type_id"};
  return keys;
}
