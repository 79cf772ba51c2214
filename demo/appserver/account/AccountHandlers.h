#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/shell/net/AppServerApi.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "demo/appserver/ScriptedReplies.h"
#include "demo/appserver/ServerExchange.h"
#include "platform/foundation/value.h"

namespace demo {

// The account side of the application server, installed on a LoopbackAppServer, over one
// table of accounts:
// - "velqo/sendcode/" sends a registration code to a number not registered yet and answers it
//   in "msg", as the server does;
// - "velqo/regist/" registers the number when the code is the one last sent to it (the server
//   is the judge, whatever the app checked) with the password digest as sent;
// - "velqo/login/" answers the account's profile when the number and the password digest
//   match, with the session cookie of its "user_id" (demo::sessionCookieOf), else
//   kWrongLoginText;
// - "velqo/updateuserstate" answers success.
// Tests add accounts, choose the next code, script the next answer of a path or hold a
// request until they release it.
//
//   auto accounts = AccountHandlers::install(*server);
//   accounts->addAccount("13800138000", "abc123", {{"user_id", "500"}, {"nick_name", "小红"}});
//   accounts->scriptNext("velqo/login/", ServerReply::json({{"result", 204}}));
//
// Handlers run on the server's threads: everything here is thread-safe.
class AccountHandlers {
 public:
  static constexpr const char* kLoginPath = ::kLoginPath;
  static constexpr const char* kSendCodePath = "velqo/sendcode/";
  static constexpr const char* kRegisterPath = "velqo/regist/";
  static constexpr const char* kOnlineStatePath = ::kOnlineStatePath;
  static constexpr const char* kWrongLoginText = "手机号或密码错误";
  static constexpr const char* kWrongCodeText = "验证码错误";
  static constexpr const char* kTakenNumberText = "该手机号已注册";
  // The id of the first account registered through the server.
  static constexpr std::int64_t kFirstRegisteredId = 1001;

  // Installs every handler; they keep the returned object alive as long as the server.
  static std::shared_ptr<AccountHandlers> install(LoopbackAppServer& server);

  // An account with that password (kept as its MD5 digest, as the app sends it) and the
  // profile a login answers ("user_id", "nick_name", "sex", ...; "result" is added).
  void addAccount(const std::string& mobile, const std::string& password, const foundation::Value& profile);
  // The profile of the account of that number; none when there is none.
  std::optional<foundation::Value> account(const std::string& mobile) const;
  // The code the next code request sends ("123456" until set).
  void setNextCode(std::string code);

  // The code the next code request sends.
  std::string nextCode() const;
  // Replaces the password digest of the number's account; false when there is none.
  bool setPwdDigest(const std::string& mobile, const std::string& pwdDigest);
  // The number of an account with that password digest; none when there is none.
  std::optional<std::string> mobileWithDigest(const std::string& pwdDigest) const;
  // The scripted next answer of the path, taken; none when none is scripted.
  std::optional<ServerReply> takeScripted(const std::string& path) { return script_.take(path); }

  void scriptNext(const std::string& path, ServerReply reply) { script_.scriptNext(path, std::move(reply)); }
  std::shared_ptr<HeldRequest> holdNext(const std::string& path) { return script_.holdNext(path); }

  ServerReply answerLogin(const ServerRequest& request);
  ServerReply answerSendCode(const ServerRequest& request);
  ServerReply answerRegister(const ServerRequest& request);

 private:
  struct Account {
    std::string pwdDigest;
    foundation::Value profile;
  };

  static void on(const std::shared_ptr<AccountHandlers>& handlers, LoopbackAppServer& server, const char* path,
                 ServerReply (AccountHandlers::*answer)(const ServerRequest&));

  mutable std::mutex mutex_;
  std::map<std::string, Account> accounts_;
  // The code last sent, by number.
  std::map<std::string, std::string> sentCodes_;
  std::string nextCode_ = "123456";
  std::int64_t nextId_ = kFirstRegisteredId;
  ScriptedReplies script_;
};

}  // namespace demo
