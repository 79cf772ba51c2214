/*
 * Sets up the mentoring handlers for each test and reads back what the screens shared.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/AppGeneral.h"
#include "demo/appserver/economy/MentoringHandlers.h"
#include "platform/services/installed_apps.h"
#include "platform/services/share.h"
#include "tests/app/shell/economy_fixture.h"

// The earning and apprentice screens, with the apprentices' server side and the outside apps
// each test installs.
class MentoringScreens : public EconomyScreens {
 protected:
  void SetUp() override {
    EconomyScreens::SetUp();
    if (HasFatalFailure()) return;
    mentoring = demo::MentoringHandlers::install(*loopback);
  }

  // The two apps are looked up in different places, WeChat among the installed apps and QQ in an
  // AppGeneral flag, so both are written, false included, to override an earlier test.
  static void install(bool weChat, bool qq) {
    services::InstalledApps::shared().set(services::SocialApp::WeChat, weChat);
    AppGeneral::sharedInstance()->setIsInstallQQ(qq);
  }

  static const std::vector<services::Share::Request>& shares() { return services::Share::shared().shares(); }

  std::shared_ptr<demo::MentoringHandlers> mentoring;
};
