#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/account/login/LoginViewController.h"
#include "app/shell/links/ChatLink.h"
#include "demo/appserver/account/AccountHandlers.h"
#include "platform/ui/navigation_controller.h"
#include "tests/app/shell/app_server_fixture.h"

// A chat side that counts the communication logins asked of it.
class CountingChatLink : public ChatLink {
 public:
  void logIn() override { ++logIns; }
  void logOut() override { ++logOuts; }
  std::shared_ptr<foundation::Object> sendTextMessage(const std::string& text, const std::string& to,
                                                      const std::string& userData) override {
    sent.push_back({text, to, userData});
    return foundation::make<foundation::Object>();
  }
  struct Sent {
    std::string text, to, userData;
  };
  int logIns = 0;
  int logOuts = 0;
  std::vector<Sent> sent;
};

// The account screens against the loopback application server over real HTTP, with one demo
// account.
class AccountScreens : public LoopbackScreens {
 protected:
  static constexpr const char* kDemoPhone = "13800138000";
  static constexpr const char* kDemoPassword = "abc123";

  void SetUp() override {
    LoopbackScreens::SetUp();
    if (HasFatalFailure()) return;
    accounts = demo::AccountHandlers::install(*loopback);
    accounts->addAccount(kDemoPhone, kDemoPassword, {{"user_id", "500"}, {"nick_name", "小红"}, {"sex", 2}});
    chat = std::make_shared<CountingChatLink>();
    ChatLink::install(chat);
  }

  // A login screen of that style as the root of a stack of its own.
  std::shared_ptr<LoginViewController> openLogin(int style) {
    auto login = foundation::make<LoginViewController>();
    login->setLogInStytle(style);
    stack = h.showInNavigation(login);
    return login;
  }

  void typeLogin(LoginViewController& login, const std::string& phone, const std::string& password) {
    h.type(login.fieldName(), phone);
    h.type(login.fieldPWD(), password);
  }

  // Taps the login button and waits for the answers.
  void tapLogin(LoginViewController& login) {
    h.tap(login.btnLogin());
    settle();
  }

  // Where the keyboard (216) with the forms' 40-point gap starts to cover the 568-point screen.
  static constexpr double kKeyboardCoversFrom = 568 - 216 - 40;
  // The field's caret in window coordinates.
  static ui::Rect caretOnScreen(const std::shared_ptr<ui::TextField>& field) {
    return field->convertRectTo(field->caretRect(), nullptr);
  }

  std::shared_ptr<demo::AccountHandlers> accounts;
  std::shared_ptr<CountingChatLink> chat;
  std::shared_ptr<ui::NavigationController> stack;
};
