#pragma once

#include <memory>
#include <string>

#include "platform/base/object.h"
#include "platform/foundation/shared.h"

// What the shell needs of the chat subsystem. Chat builds on the shell, so the shell cannot call
// into it: chat installs its link when it registers its classes (chat::registerClasses). Until
// one is installed the shell goes without chat: nobody is remembered, nothing is unread and the
// other steps do nothing. Main thread.
class ChatLink {
 public:
  virtual ~ChatLink() = default;

  // The installed link, else one that does nothing. Dropped by resetShared(), like every other
  // process-wide object.
  static std::shared_ptr<ChatLink> current() { return foundation::Shared<ChatLink>::instance(); }
  static void install(std::shared_ptr<ChatLink> link) { foundation::Shared<ChatLink>::reset(std::move(link)); }

  // The communication user name kept from the last login; "" when nobody is logged in.
  virtual std::string userName() { return {}; }
  // At launch, with whether a user is remembered: the communication client gets its delegate
  // and the remembered user's chat store opens.
  virtual void didFinishLaunching(bool /*autoLogin*/) {}
  // The chat's delegate becomes the communication client's delegate again, when the client runs.
  virtual void restoreDelegate() {}
  // A return from the background holds the message sound back for a moment.
  virtual void didBecomeActive() {}
  virtual void didEnterBackground() {}
  // Logs in to the communication service as the shared user, after a login to the application
  // server.
  virtual void logIn() {}
  // Logs out of the communication service.
  virtual void logOut() {}
  // Stores and sends a text message, returning the stored message (null without chat).
  virtual std::shared_ptr<foundation::Object> sendTextMessage(const std::string& /*text*/, const std::string& /*to*/,
                                                              const std::string& /*userData*/) {
    return nullptr;
  }
  // Whether some conversation of the list has unread messages.
  virtual bool hasUnreadMessages() { return false; }
};
