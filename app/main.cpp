// The program's entry: hands control to the platform's application loop with AppDelegate.
//
//   velqo [--print-screen]
//
// --print-screen: once the app is active, print the key window's screen as an indented tree
// (class, frame, texts, images) and terminate, as the user quitting would.

#include <cstdio>
#include <string_view>

#include "app/account/AccountClasses.h"
#include "app/chat/ChatClasses.h"
#include "app/discovery/DiscoveryClasses.h"
#include "app/shell/ShellClasses.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/shared.h"
#include "platform/ui/application.h"
#include "platform/ui/application_main.h"
#include "platform/ui/view_tree.h"
#include "platform/ui/window.h"

namespace {

bool hasFlag(int argc, char** argv, std::string_view flag) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == flag) return true;
  }
  return false;
}

// After what becoming active set off has run, so the screen is the one the user would see.
void printScreenAndQuit() {
  foundation::RunLoop::main().post([] {
    ui::Window::layoutPass();
    auto& application = ui::Application::shared();
    if (auto window = application.keyWindow()) std::fputs(ui::describeTree(*window).c_str(), stdout);
    std::fflush(stdout);
    application.terminate();
  });
}

}  // namespace

int main(int argc, char** argv) {
  shell::registerClasses();
  chat::registerClasses();
  account::registerClasses();
  discovery::registerClasses();
  foundation::Observation printing;
  if (hasFlag(argc, argv, "--print-screen")) {
    printing = foundation::NotificationCenter::defaultCenter().observe(
        ui::notify::kApplicationDidBecomeActive, [](const foundation::Notification&) { printScreenAndQuit(); });
  }
  const int status = ui::applicationMain(argc, argv, "", "AppDelegate");
  // The app's objects go before the process's statics, newest first, as the platform ends a
  // process.
  printing.cancel();
  foundation::resetShared();
  return status;
}
