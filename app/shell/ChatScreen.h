#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/shell/NamedScreens.h"
#include "platform/ui/view_controller.h"

class GiftItems;

// What other screens ask of the chat screen (chat's ChatViewController, registered by name).
// Chat builds on the screens that open it, so they make it by name and reach it through this
// interface. Main thread only.
class ChatScreen {
 public:
  static constexpr const char* kClassName = "ChatViewController";

  virtual ~ChatScreen() = default;
  // initWithSessionId:ReciverHeadPath:ReciverName:sex:, before the screen is shown.
  virtual void initWithSessionId(const std::string& sessionId, const std::string& headPath, const std::string& name,
                                 std::int64_t sex) = 0;
  // The peer of the open chat.
  virtual const std::string& sessionId() const = 0;
  // Sends the peer the message of a gift given to them (paid for already), as the chat's own
  // gift button does.
  virtual void sendGiftMessage(const std::shared_ptr<GiftItems>& gift, std::int64_t count) = 0;

  // A new chat screen with that peer; null while no chat screen is registered.
  static std::shared_ptr<ui::ViewController> make(const std::string& sessionId, const std::string& headPath,
                                                  const std::string& name, std::int64_t sex) {
    return shell::makeScreenAs<ChatScreen>(kClassName, [&](ChatScreen& chat) {
      chat.initWithSessionId(sessionId, headPath, name, sex);
    });
  }
};
