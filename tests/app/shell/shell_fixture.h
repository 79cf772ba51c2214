#pragma once

#include "app/shell/ShellClasses.h"
#include "platform/foundation/plist.h"
#include "tests/platform/foundation/sandbox_fixture.h"

// A fresh sandbox and an app bundle named "Velqo" per test, with the shell's classes
// registered; shared instances (user defaults, the shared user, the settings in force) are
// dropped at the end, as at the end of a process.
class Shell : public Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    installBundleInfo(foundation::plist::write(
        foundation::Value{{"CFBundleName", "Velqo"}, {"CFBundleIdentifier", "com.velqo.app"}}));
    shell::registerClasses();
  }
};
