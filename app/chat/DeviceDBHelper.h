#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/chat/store/QVSession.h"
#include "platform/base/object.h"

// The front of the user's chat database, with the cache of the conversation-list sessions.
// So far only the cache: the database itself comes with the chat store. Main thread.
class DeviceDBHelper : public foundation::Object {
  FOUNDATION_CLASS(DeviceDBHelper)

 public:
  static std::shared_ptr<DeviceDBHelper> sharedInstance();

  // Opens that user's store: the cache is dropped and loaded again.
  void openDataBasePath(const std::string& userName);
  // The conversations of the list.
  std::vector<std::shared_ptr<QVSession>> getMyCustomSession();

  // The user whose store is open; "" before the first open.
  const std::string& userName() const { return userName_; }
  // The cached sessions by conversation id, shared with the conversation list.
  std::map<std::string, std::shared_ptr<QVSession>>& sessionDic() { return sessionDic_; }

 private:
  std::string userName_;
  std::map<std::string, std::shared_ptr<QVSession>> sessionDic_;
};
