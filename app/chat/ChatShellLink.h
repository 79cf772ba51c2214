#pragma once

#include <string>

#include "app/shell/links/ChatLink.h"

// Chat as the shell sees it: the communication login state (DemoGlobalClass), the client's
// delegate (DeviceDelegateHelper) and the chat store (DeviceDBHelper). Installed by
// chat::registerClasses. Main thread.
class ChatShellLink : public ChatLink {
 public:
  std::string userName() override;
  void didFinishLaunching(bool autoLogin) override;
  void restoreDelegate() override;
  void didBecomeActive() override;
  void didEnterBackground() override;
  void logIn() override;
  void logOut() override;
  bool hasUnreadMessages() override;
  std::shared_ptr<foundation::Object> sendTextMessage(const std::string& text, const std::string& to,
                                                      const std::string& userData) override;
};
