#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/class_registry.h"
#include "platform/ui/view_controller.h"

// How any screen opens the chat screen without linking it: the screen is made by its class name
// ("ChatViewController") and set up through this interface, which the chat screen implements
// (its initWithSessionId:ReciverHeadPath:ReciverName:sex:). Main thread.
class ChatScreenSetup {
 public:
  static constexpr const char* kClassName = "ChatViewController";

  virtual ~ChatScreenSetup() = default;
  virtual void initWithSessionId(const std::string& sessionId, const std::string& headPath, const std::string& name,
                                 std::int64_t sex) = 0;

  // A new chat screen with that conversation; null while no chat screen is registered.
  static std::shared_ptr<ui::ViewController> makeChatScreen(const std::string& sessionId, const std::string& headPath,
                                                            const std::string& name, std::int64_t sex) {
    auto screen = foundation::ClassRegistry::create<ui::ViewController>(kClassName);
    auto setup = std::dynamic_pointer_cast<ChatScreenSetup>(screen);
    if (!setup) return nullptr;
    setup->initWithSessionId(sessionId, headPath, name, sex);
    return screen;
  }
};
