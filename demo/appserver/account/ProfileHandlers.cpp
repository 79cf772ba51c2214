/*
 * Answers the password, outside-login, profile and topic requests of the loopback server. Accounts
 * and their digests live in AccountHandlers and the own profile in OwnProfile; outside accounts,
 * WeChat users, recovery codes and topics are kept here under this object's mutex. Password
 * recovery takes two requests in order: the code request stores a recovery code, and the reset
 * consumes it. Recovery codes are stored apart from registration codes, so one does not stand in
 * for the other.
 */
#include "demo/appserver/account/ProfileHandlers.h"

#include <utility>

namespace demo {

namespace {

constexpr const char* kSendCode = "velqo/sendcode/";
constexpr const char* kFindPassword = "velqo/findpwd/";
constexpr const char* kChangePassword = "velqo/changepwd";
constexpr const char* kQQLogin = "/velqo/qqlogin";
constexpr const char* kWXLogin = "/velqo/wxlogin";
constexpr const char* kUpdateInfo = "velqo/updateinfo/";
constexpr const char* kTopics = "/velqo/recommendhobby";
constexpr const char* kHouseName = "/velqo/updatehouseinfo";
constexpr const char* kWeChatUserInfo = "sns/userinfo";

ServerReply profileRefusal(const char* text) { return ServerReply::json({{"result", 0}, {"msg", text}}); }

ServerReply withSuccess(foundation::Value record) { return OwnProfile::withSuccess(std::move(record)); }

}  // namespace

std::shared_ptr<ProfileHandlers> ProfileHandlers::install(LoopbackAppServer& server,
                                                          std::shared_ptr<AccountHandlers> accounts,
                                                          std::shared_ptr<OwnProfile> own) {
  auto handlers = std::make_shared<ProfileHandlers>();
  handlers->accounts_ = std::move(accounts);
  // The handlers use accounts_ and own_ without a null check or lock, so both are set before the
  // first route is registered.
  handlers->own_ = own ? std::move(own) : OwnProfile::install(server);
  // AccountHandlers::kSendCodePath is the same path, so this handler has to cover both
  // registration and recovery requests.
  on(handlers, server, kSendCode, &ProfileHandlers::answerSendCode);
  on(handlers, server, kFindPassword, &ProfileHandlers::answerFindPassword);
  on(handlers, server, kChangePassword, &ProfileHandlers::answerChangePassword);
  on(handlers, server, kQQLogin, &ProfileHandlers::answerOutsideLogin);
  on(handlers, server, kWXLogin, &ProfileHandlers::answerOutsideLogin);
  on(handlers, server, kUpdateInfo, &ProfileHandlers::answerUpdateInfo);
  on(handlers, server, kTopics, &ProfileHandlers::answerTopics);
  on(handlers, server, kHouseName, &ProfileHandlers::answerHouseName);
  on(handlers, server, kWeChatUserInfo, &ProfileHandlers::answerWeChatUserInfo);
  return handlers;
}

void ProfileHandlers::on(const std::shared_ptr<ProfileHandlers>& handlers, LoopbackAppServer& server,
                         const char* path, Answer answer) {
  server.on(path, [handlers, path, answer](const ServerRequest& request) {
    if (auto scripted = handlers->script_.take(path)) return *scripted;
    return ((*handlers).*answer)(request);
  });
}

void ProfileHandlers::addOutsideAccount(const std::string& unionId, const foundation::Value& profile) {
  std::lock_guard lock(mutex_);
  outsideAccounts_[unionId] = profile;
}

void ProfileHandlers::addWeChatUser(const std::string& accessToken, const foundation::Value& info) {
  std::lock_guard lock(mutex_);
  weChatUsers_[accessToken] = info;
}

void ProfileHandlers::scriptNext(const std::string& path, ServerReply reply) {
  // The own profile's path has no route here, so an answer put into script_ would not be taken by
  // these handlers; it has to go to own_.
  if (path == OwnProfile::kMyInfoPath) return own_->scriptNext(std::move(reply));
  script_.scriptNext(path, std::move(reply));
}

std::shared_ptr<HeldRequest> ProfileHandlers::holdNext(const std::string& path) {
  if (path == OwnProfile::kMyInfoPath) return own_->holdNext();
  return script_.holdNext(path);
}

void ProfileHandlers::setTopicCatalogue(foundation::Value categories) {
  std::lock_guard lock(mutex_);
  topics_ = std::move(categories);
}

ServerReply ProfileHandlers::answerSendCode(const ServerRequest& request) {
  // The route has already tried this object's own scripts. This second look honours an answer
  // scripted on AccountHandlers for the same path, which the direct call to its answerSendCode()
  // below would bypass.
  if (auto scripted = accounts_->takeScripted(kSendCode)) return *scripted;
  if (request.param("type") != "2") return accounts_->answerSendCode(request);
  const std::string mobile = request.param("mobile");
  if (!accounts_->account(mobile)) return profileRefusal(kUnknownNumberText);
  const std::string code = accounts_->nextCode();
  // Locked only now, after account() and nextCode() have taken and released the other object's
  // mutex, so the two locks are not nested.
  std::lock_guard lock(mutex_);
  recoveryCodes_[mobile] = code;
  return ServerReply::json({{"result", 1}, {"msg", code}});
}

ServerReply ProfileHandlers::answerFindPassword(const ServerRequest& request) {
  const std::string mobile = request.param("mobile");
  {
    // The check and the erase share one lock, so two simultaneous requests cannot both use a code.
    // The block ends before setPwdDigest() locks the AccountHandlers mutex.
    std::lock_guard lock(mutex_);
    auto sent = recoveryCodes_.find(mobile);
    if (sent == recoveryCodes_.end() || sent->second != request.param("code")) {
      return profileRefusal(AccountHandlers::kWrongCodeText);
    }
    // The code is spent before the digest is set, while a wrong code returns above and leaves the
    // stored one usable.
    recoveryCodes_.erase(sent);
  }
  if (!accounts_->setPwdDigest(mobile, request.param("pwd"))) return profileRefusal(kUnknownNumberText);
  return ServerReply::json({{"result", 1}, {"msg", "密码已重置"}});
}

ServerReply ProfileHandlers::answerChangePassword(const ServerRequest& request) {
  // The account is looked up by its old digest alone; no number is read from the request.
  const auto mobile = accounts_->mobileWithDigest(request.param("old_pwd"));
  if (!mobile) return profileRefusal(kWrongOldPasswordText);
  // The result can be ignored: the number was just found, and AccountHandlers removes no accounts.
  accounts_->setPwdDigest(*mobile, request.param("new_pwd"));
  return withSuccess(accounts_->account(*mobile).value_or(foundation::Value::object()));
}

ServerReply ProfileHandlers::answerOutsideLogin(const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  auto found = outsideAccounts_.find(request.param("union_id"));
  if (found != outsideAccounts_.end()) return withSuccess(found->second);
  // The parameter arrives as text, so it is converted to answer "sex" as a number: "1" becomes 1.
  const auto sex = foundation::longLongValue(foundation::Value(request.param("regist_sex")));
  return ServerReply::json({{"result", 204}, {"msg", "请完善资料"}, {"sex", sex}});
}

ServerReply ProfileHandlers::answerUpdateInfo(const ServerRequest& request) {
  foundation::Value updated;
  // The copy for the answer is taken inside the callback, so it shows the profile as this merge
  // left it; a separate get() afterwards could already include another request's change.
  own_->update([&](foundation::Value& profile) {
    for (const auto& [key, value] : request.params) {
      // These four parameters stay out of the profile. Others are added or replace the value of
      // the same name, so "nick_name" and "time" sent together change only "nick_name".
      if (key != "appid" && key != "version" && key != "time" && key != "chk") profile[key] = value;
    }
    updated = profile;
  });
  return withSuccess(std::move(updated));
}

ServerReply ProfileHandlers::answerTopics(const ServerRequest&) {
  std::lock_guard lock(mutex_);
  // dump() makes "hobby" a string holding JSON, not a nested array: an empty catalogue is answered
  // as the text "[]".
  return ServerReply::json({{"result", 1}, {"msg", "成功"}, {"hobby", topics_.dump()}});
}

ServerReply ProfileHandlers::answerHouseName(const ServerRequest&) {
  return ServerReply::json({{"result", 1}, {"msg", "成功"}});
}

ServerReply ProfileHandlers::answerWeChatUserInfo(const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  auto found = weChatUsers_.find(request.param("access_token"));
  // Both answers go out through raw() because WeChat's replies have their own form, without this
  // server's "result" and "msg".
  if (found == weChatUsers_.end()) return ServerReply::raw(R"({"errcode":40001,"errmsg":"invalid credential"})");
  return ServerReply::raw(found->second.dump());
}

}  // namespace demo
