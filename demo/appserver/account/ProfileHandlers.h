#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "demo/appserver/account/AccountHandlers.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "demo/appserver/OwnProfile.h"
#include "demo/appserver/ScriptedReplies.h"
#include "demo/appserver/ServerExchange.h"
#include "platform/foundation/value.h"

namespace demo {

// The application server's side of the outside-account login, the password recovery and
// change, and the own profile, installed next to AccountHandlers (whose accounts the password
// paths use):
// - "velqo/sendcode/" with "type" "2" sends a recovery code to a registered number (else
//   kUnknownNumberText); any other type goes on to AccountHandlers;
// - "velqo/findpwd/" sets the number's password digest when the code is the one last sent;
// - "velqo/changepwd" changes the digest of the account whose digest is "old_pwd";
// - "/velqo/qqlogin" and "/velqo/wxlogin" log an outside account in by its "union_id", or
//   answer 204 with the "regist_sex" sent as "sex" for an account not known yet;
// - "velqo/updateinfo/" merges the parameters into the own profile (an OwnProfile, which
//   answers "/velqo/myinfo/") and answers it;
// - "/velqo/recommendhobby" answers the topic catalogue, "/velqo/updatehouseinfo" success;
// - "sns/userinfo" (WeChat's user-information GET, when the WeChat API host is pointed at the
//   loopback server) answers plain JSON for a known access token, else WeChat's error.
// Tests script the next answer of a path like AccountHandlers'. Thread-safe.
class ProfileHandlers {
 public:
  static constexpr const char* kUnknownNumberText = "该手机号未注册";
  static constexpr const char* kWrongOldPasswordText = "原密码错误";

  // Without an own profile to share, installs one of its own.
  static std::shared_ptr<ProfileHandlers> install(LoopbackAppServer& server, std::shared_ptr<AccountHandlers> accounts,
                                                  std::shared_ptr<OwnProfile> own = nullptr);

  // An outside account known to the server, by its union id, and the profile its login answers.
  void addOutsideAccount(const std::string& unionId, const foundation::Value& profile);
  // What WeChat answers for that access token ({"openid", "unionid", "sex"}).
  void addWeChatUser(const std::string& accessToken, const foundation::Value& info);
  void setOwnProfile(foundation::Value profile) { own_->set(std::move(profile)); }
  foundation::Value ownProfile() const { return own_->get(); }
  const std::shared_ptr<OwnProfile>& own() const { return own_; }
  // The categories ({"name", "value"}) answered as the JSON text "hobby".
  void setTopicCatalogue(foundation::Value categories);

  void scriptNext(const std::string& path, ServerReply reply);
  std::shared_ptr<HeldRequest> holdNext(const std::string& path);

 private:
  using Answer = ServerReply (ProfileHandlers::*)(const ServerRequest&);
  static void on(const std::shared_ptr<ProfileHandlers>& handlers, LoopbackAppServer& server, const char* path,
                 Answer answer);

  ServerReply answerSendCode(const ServerRequest& request);
  ServerReply answerFindPassword(const ServerRequest& request);
  ServerReply answerChangePassword(const ServerRequest& request);
  ServerReply answerOutsideLogin(const ServerRequest& request);
  ServerReply answerUpdateInfo(const ServerRequest& request);
  ServerReply answerTopics(const ServerRequest& request);
  ServerReply answerHouseName(const ServerRequest& request);
  ServerReply answerWeChatUserInfo(const ServerRequest& request);

  std::shared_ptr<AccountHandlers> accounts_;
  mutable std::mutex mutex_;
  std::map<std::string, foundation::Value> outsideAccounts_;
  std::map<std::string, foundation::Value> weChatUsers_;
  // Recovery codes sent, by number.
  std::map<std::string, std::string> recoveryCodes_;
  std::shared_ptr<OwnProfile> own_;
  foundation::Value topics_ = foundation::Value::array();
  ScriptedReplies script_;
};

}  // namespace demo
