#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/account/AccountClasses.h"
#include "app/calls/CallsClasses.h"
#include "app/chat/ChatClasses.h"
#include "app/discovery/DiscoveryClasses.h"
#include "app/economy/EconomyClasses.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/ShellClasses.h"
#include "app/shell/net/NetWorkConnect.h"
#include "platform/foundation/user_defaults.h"
#include "app/shell/models/UserModel.h"
#include "demo/appserver/FakeAppServer.h"
#include "platform/testing/harness.h"

// An app delegate that counts the launch popups instead of deciding them.
class CountingAppDelegate : public AppDelegate {
 public:
  void showPopView() override { ++popups; }
  int popups = 0;
};

inline void registerAppClasses() {
  shell::registerClasses();
  chat::registerClasses();
  account::registerClasses();
  calls::registerClasses();
  discovery::registerClasses();
  economy::registerClasses();
}

inline testkit::HarnessOptions appBundle() { return {.bundleRoot = VELQO_APP_RESOURCES}; }

// One screen test's world on the app's own resource bundle (version "2.0.1", the tab list, the
// images), with every app class registered. Requests to the application server are caught by
// `server`.
class Screens : public ::testing::Test {
 protected:
  Screens() : h(appBundle()) { registerAppClasses(); }

  static foundation::UserDefaults& defaults() { return foundation::UserDefaults::standard(); }

  // Launches the app, logged in or not, and makes it active.
  std::shared_ptr<CountingAppDelegate> start(bool loggedIn) {
    if (loggedIn) UserModel::SaveLogIN(true);
    auto app = h.launch<CountingAppDelegate>();
    h.becomeActive();
    return app;
  }

  // The names posted since the last clear, the application's own notices left out.
  std::vector<std::string> appNotifications() {
    std::vector<std::string> names;
    for (const auto& name : h.notifications().names()) {
      if (!name.starts_with("Application")) names.push_back(name);
    }
    return names;
  }

  // The "state" of every online-state report sent so far.
  std::vector<std::string> stateReports() const {
    std::vector<std::string> states;
    for (const auto& report : server.sent(kOnlineStatePath)) states.push_back(report.param("state"));
    return states;
  }

  testkit::Harness h;
  demo::FakeAppServer server{h.http()};
};
