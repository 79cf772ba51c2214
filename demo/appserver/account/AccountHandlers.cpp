/*
 * Answers the login, code, registration and online-state requests of a loopback server from
 * in-memory tables guarded by one mutex. Each installed route first takes a scripted answer if one
 * waits, and otherwise runs the handler that reads or changes the tables. Registration needs an
 * earlier code request for the same number: that request stores the code in sentCodes_, and
 * registering consumes it and creates the account a login then finds. ProfileHandlers works on the
 * same accounts through the public methods.
 */
#include "demo/appserver/account/AccountHandlers.h"

#include "app/shell/DemoPeople.h"
#include "platform/foundation/crypto.h"

namespace demo {

namespace {

ServerReply refusal(const char* text) { return ServerReply::json({{"result", 0}, {"msg", text}}); }

}  // namespace

std::shared_ptr<AccountHandlers> AccountHandlers::install(LoopbackAppServer& server) {
  auto handlers = std::make_shared<AccountHandlers>();
  on(handlers, server, kLoginPath, &AccountHandlers::answerLogin);
  on(handlers, server, kSendCodePath, &AccountHandlers::answerSendCode);
  on(handlers, server, kRegisterPath, &AccountHandlers::answerRegister);
  // The answer is fixed and touches no table, so this route has its own lambda and no member
  // handler or lock.
  server.on(kOnlineStatePath, [handlers](const ServerRequest&) {
    if (auto scripted = handlers->script_.take(kOnlineStatePath)) return *scripted;
    return ServerReply::json({{"result", 1}, {"msg", "成功"}});
  });
  return handlers;
}

void AccountHandlers::on(const std::shared_ptr<AccountHandlers>& handlers, LoopbackAppServer& server, const char* path,
                         ServerReply (AccountHandlers::*answer)(const ServerRequest&)) {
  // Only the pointer of path is captured, so the text must outlive the server; the constants
  // install() passes do.
  server.on(path, [handlers, path, answer](const ServerRequest& request) {
    if (auto scripted = handlers->script_.take(path)) return *scripted;
    return ((*handlers).*answer)(request);
  });
}

void AccountHandlers::addAccount(const std::string& mobile, const std::string& password,
                                 const foundation::Value& profile) {
  std::lock_guard lock(mutex_);
  // Assignment replaces an existing account of the number, profile included.
  accounts_[mobile] = Account{foundation::crypto::md5Hex(password), profile};
}

std::optional<foundation::Value> AccountHandlers::account(const std::string& mobile) const {
  std::lock_guard lock(mutex_);
  auto found = accounts_.find(mobile);
  if (found == accounts_.end()) return std::nullopt;
  return found->second.profile;
}

void AccountHandlers::setNextCode(std::string code) {
  std::lock_guard lock(mutex_);
  nextCode_ = std::move(code);
}

std::string AccountHandlers::nextCode() const {
  std::lock_guard lock(mutex_);
  return nextCode_;
}

bool AccountHandlers::setPwdDigest(const std::string& mobile, const std::string& pwdDigest) {
  std::lock_guard lock(mutex_);
  auto found = accounts_.find(mobile);
  if (found == accounts_.end()) return false;
  found->second.pwdDigest = pwdDigest;
  return true;
}

std::optional<std::string> AccountHandlers::mobileWithDigest(const std::string& pwdDigest) const {
  std::lock_guard lock(mutex_);
  // Digests need not be unique: if numbers "100" and "200" share one, the map's order makes "100"
  // the answer.
  for (const auto& [mobile, account] : accounts_) {
    if (account.pwdDigest == pwdDigest) return mobile;
  }
  return std::nullopt;
}

ServerReply AccountHandlers::answerLogin(const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  auto found = accounts_.find(request.param("mobile"));
  if (found == accounts_.end() || found->second.pwdDigest != request.param("pwd")) return refusal(kWrongLoginText);
  // A copy, so "result" and "msg" go into the answer and not into the stored profile.
  foundation::Value reply = found->second.profile;
  reply["result"] = 1;
  reply["msg"] = "登录成功";
  return ServerReply::json(reply, demo::sessionCookieOf(foundation::textOf(foundation::get(reply, "user_id"))));
}

ServerReply AccountHandlers::answerSendCode(const ServerRequest& request) {
  const std::string mobile = request.param("mobile");
  std::lock_guard lock(mutex_);
  if (accounts_.contains(mobile)) return refusal(kTakenNumberText);
  // Overwrites the number's earlier code, so only the latest one registers. A later setNextCode()
  // leaves this stored copy alone.
  sentCodes_[mobile] = nextCode_;
  return ServerReply::json({{"result", 1}, {"msg", nextCode_}});
}

ServerReply AccountHandlers::answerRegister(const ServerRequest& request) {
  const std::string mobile = request.param("mobile");
  std::lock_guard lock(mutex_);
  if (accounts_.contains(mobile)) return refusal(kTakenNumberText);
  auto sent = sentCodes_.find(mobile);
  if (sent == sentCodes_.end() || sent->second != request.param("code")) return refusal(kWrongCodeText);
  // A code registers once. It is erased only after it matched, so a wrong try leaves it usable.
  sentCodes_.erase(sent);
  // The lock also covers the counter: the first registration gets "1001", the next "1002".
  foundation::Value profile{{"user_id", std::to_string(nextId_++)},
                            {"sex", request.param("regist_sex") == "1" ? 1 : 2},
                            {"telephone", mobile}};
  if (request.has("master_id")) profile["master_id"] = request.param("master_id");
  // Stored as received, without hashing, because "pwd" already carries the digest; addAccount()
  // hashes because it is given the plain password.
  accounts_[mobile] = Account{request.param("pwd"), std::move(profile)};
  return ServerReply::json({{"result", 1}, {"msg", "注册成功"}});
}

}  // namespace demo
