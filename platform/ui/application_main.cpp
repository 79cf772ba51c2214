#include "platform/ui/application_main.h"

#include <memory>
#include <string>

#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/application.h"

namespace ui {

int applicationMain(int, char**, std::string_view principalClassName, std::string_view delegateClassName) {
  if (!principalClassName.empty()) {
    foundation::logf("Unknown application class \"%.*s\"", static_cast<int>(principalClassName.size()),
                     principalClassName.data());
    return 1;
  }
  auto delegate = std::dynamic_pointer_cast<ApplicationDelegate>(foundation::ClassRegistry::create(delegateClassName));
  if (!delegate) {
    foundation::logf("Unknown application delegate class \"%.*s\"", static_cast<int>(delegateClassName.size()),
                     delegateClassName.data());
    return 1;
  }
  auto& loop = foundation::RunLoop::main();
  const auto stopOnTermination = foundation::NotificationCenter::defaultCenter().observe(
      notify::kApplicationWillTerminate, [&loop](const foundation::Notification&) { loop.stop(); });
  auto& application = Application::shared();
  if (!application.launch(std::move(delegate))) return 1;
  application.becomeActive();
  if (!application.isTerminated()) loop.run();
  return 0;
}

}  // namespace ui
