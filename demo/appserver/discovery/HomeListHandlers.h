#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "demo/appserver/LoopbackAppServer.h"
#include "demo/appserver/ScriptedReplies.h"
#include "demo/appserver/ServerExchange.h"
#include "platform/foundation/value.h"

namespace demo {

// The home list's side of the application server, installed on a LoopbackAppServer:
// "/velqo/userlist" pages through a table of users, kPageSize a page, filtered as the server
// does ("sex" "1" or "2" keeps that sex, any other keeps everyone; "user_type_id" keeps the
// users of that personality type); "/velqo/noticeconfig" answers the notice banner's
// configuration as JSON text in "msg". Tests fill the table and the configuration, script the
// next answer of a path, or hold a request until they release it.
//
//   auto home = HomeListHandlers::install(*server);
//   home->setUsers({{{"user_id", 7}, {"nick_name", "小红"}, {"sex", 2}}});
//   home->scriptNext(kUserListPath, ServerReply::json({{"result", 0}, {"msg", "系统繁忙"}}));
//
// Handlers run on the server's threads: everything here is thread-safe.
class HomeListHandlers {
 public:
  static constexpr const char* kUserListPath = "/velqo/userlist";
  static constexpr const char* kNoticeConfigPath = "/velqo/noticeconfig";
  static constexpr int kPageSize = 10;

  // Installs both handlers; they keep the returned object alive as long as the server.
  static std::shared_ptr<HomeListHandlers> install(LoopbackAppServer& server);

  // The users as the list answers them ("user_id", "nick_name", "sex", "head_image", ...), in
  // order; a "user_type_id" of a user filters and is not answered.
  void setUsers(std::vector<foundation::Value> users);
  // The banner's configuration ("isOpen", "closeVersion", "imgUrl", "vcType", "linkUrl").
  void setNotice(const foundation::Value& config);
  // The next request of the path gets this reply instead of its own.
  void scriptNext(const std::string& path, ServerReply reply) { script_.scriptNext(path, std::move(reply)); }
  // The next request of the path waits for release() before it is answered.
  std::shared_ptr<HeldRequest> holdNext(const std::string& path) { return script_.holdNext(path); }

  ServerReply answerUserList(const ServerRequest& request);
  ServerReply answerNoticeConfig();

 private:
  std::mutex mutex_;
  std::vector<foundation::Value> users_;
  foundation::Value notice_ = foundation::Value::object();
  ScriptedReplies script_;
};

}  // namespace demo
