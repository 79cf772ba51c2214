/*
 * Plays the server side of login and chat for tests. A login ties a link to an account in
 * linkAccounts_ and accountLinks_ and hands out a link id; a chat message from such a link is kept
 * in the mailbox, answered, and pushed to the link its receiver is on. Handlers run on the service
 * thread, while tests inject messages, hold back answers or lose pushes from other threads. Both
 * sides share the maps and switches under lock_, which is not recursive: pushes through service_
 * and calls to methods that lock again happen after it is released.
 */
#include "tests/servicecore/loopback/LoopbackCommService.h"

#include <openssl/evp.h>

#include <cctype>
#include <chrono>

#include "servicecore/source/QVprotobuf/login/ConfirmMsg.pb.h"
#include "servicecore/source/QVprotobuf/login/LoginAnswer.h"
#include "servicecore/source/QVprotobuf/login/MessageRequests.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/QVprotobuf/login/PushMsg.pb.h"
#include "servicecore/source/QVprotobuf/login/ReceivedMessages.h"
#include "servicecore/source/QVprotobuf/login/SendMsg.pb.h"
#include "servicecore/source/QVprotobuf/login/SessionRequests.h"
#include "servicecore/source/QVprotobuf/login/UserAuth.pb.h"
#include "servicecore/source/QVprotobuf/login/UserAuthRequest.h"
#include "servicecore/source/QVprotobuf/login/UserAuthResp.pb.h"

namespace loopback {
namespace {

constexpr uint32_t kOk = 200;
constexpr uint32_t kKickedOff = 1;

// The kind of login decides what is compared: a digest for 1, the envelope's token for 2, and the
// password field against the stored token for 3 and 5. Other kinds are refused.
constexpr uint32_t kSignedLogin = 1;
constexpr uint32_t kLinkIdLogin = 2;
constexpr uint32_t kPasswordLogin = 3;
constexpr uint32_t kTokenLogin = 5;
constexpr std::size_t kSigningTimeLength = 14;

// The service's own digest, so that a client's signature is checked against an independent
// computation: 32 upper-case hex digits.
std::string upperMd5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    // High half of the byte first: 0xAF gives 10 and then 15, so "AF".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

// Checks only the length and that each character is a digit, not that the date exists:
// "20160301100000" passes, "2016-03-01 10:00:00" does not.
bool isSigningTime(const std::string& text) {
  if (text.size() != kSigningTimeLength) return false;
  for (const char c : text) {
    // The cast matters because isdigit() is undefined for negative values, which a plain char
    // above 127 can have.
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Leaves the plain length unset, which by the rule decode() applies marks the payload as not
// enciphered.
MsgLiteInner pushEnvelope(uint32_t type, const google::protobuf::MessageLite& record) {
  MsgLiteInner envelope;
  envelope.set_type(type);
  envelope.set_errorcode(kOk);
  qvproto::writeFrame(record, *envelope.mutable_payload());
  return envelope;
}

MsgLiteInner kickOffNotice(const std::string& text) {
  UserAuthRespInner notice;
  notice.set_authstate(kKickedOff);
  notice.set_kickofftext(text);
  return pushEnvelope(qvproto::kKickoffType, notice);
}

}  // namespace

LoopbackCommService::LoopbackCommService(LoopbackService& service, Options options)
    : service_(service), options_(std::move(options)) {
  // Each handler captures this, so each is wrapped by guard_, which the destructor ends.
  service_.on(qvproto::kUserAuthType,
              guard_([this](LoopbackLink& link, const MsgLiteInner& request) { onLogin(link, request); }));
  service_.on(qvproto::kLogoutType,
              guard_([this](LoopbackLink& link, const MsgLiteInner& request) { onLogout(link, request); }));
  service_.on(qvproto::kSendMessageType, guard_([this](LoopbackLink& link, const MsgLiteInner& request) {
    onSendMessage(link, request);
  }));
  service_.on(qvproto::kSyncMessageType, guard_([this](LoopbackLink& link, const MsgLiteInner& request) {
    onSyncMessage(link, request);
  }));
  service_.on(qvproto::kConfirmMessageType, guard_([this](LoopbackLink& link, const MsgLiteInner& request) {
    onConfirm(link, request);
  }));
  installProfileHandlers();
  installDeleteHandler();
}

// Must come before the members are destroyed, since a handler still running uses lock_ and the
// maps.
LoopbackCommService::~LoopbackCommService() { guard_.end(); }

// --- Commands and observations ------------------------------------------------------------

void LoopbackCommService::addAccount(const std::string& account, const std::string& token) {
  std::lock_guard guard(lock_);
  // Adding an account again replaces its token for later logins; sessions already open are not
  // touched.
  tokens_[account] = token;
}

uint64_t LoopbackCommService::deliver(const std::string& sender, const std::string& receiver,
                                      const std::string& text) {
  StoredMessage message;
  message.sender = sender;
  message.receiver = receiver;
  message.content = text;
  return deliverStored(std::move(message));
}

uint64_t LoopbackCommService::deliverRecord(const std::string& sender, const std::string& receiver,
                                            uint32_t msgType, const std::string& text,
                                            const std::string& userData) {
  StoredMessage message;
  message.sender = sender;
  message.receiver = receiver;
  message.msgType = msgType;
  message.hasMsgType = true;
  message.content = text;
  message.userData = userData;
  return deliverStored(std::move(message));
}

uint64_t LoopbackCommService::deliverMedia(const std::string& sender, const std::string& receiver,
                                           uint32_t msgType, const std::string& fileUrl,
                                           const std::string& fileName) {
  StoredMessage message;
  message.sender = sender;
  message.receiver = receiver;
  message.msgType = msgType;
  message.hasMsgType = true;
  message.fileUrl = fileUrl;
  message.fileName = fileName;
  return deliverStored(std::move(message));
}

bool LoopbackCommService::pushTo(const std::string& account, const MsgLiteInner& envelope) {
  uint64_t link = 0;
  {
    std::lock_guard guard(lock_);
    const auto found = accountLinks_.find(account);
    if (found == accountLinks_.end()) return false;
    // Only the link number is taken under the lock. The link may close before the push, so the
    // result is then whatever service_ reports.
    link = found->second;
  }
  return service_.push(envelope, link);
}

// Reads nothing but the constant options_, so it works both with lock_ held, as in
// onSendMessage(), and without it, as in deliverStored().
std::string LoopbackCommService::dateCreated() const {
  if (!options_.stampArrival) return options_.dateCreated;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

uint64_t LoopbackCommService::deliverStored(StoredMessage message) {
  message.dateCreated = dateCreated();
  Push push;
  bool online = false;
  uint64_t version = 0;
  {
    std::lock_guard guard(lock_);
    // The reference points into the mailbox, so the version and the push are copied out before the
    // lock is released.
    const StoredMessage& kept = mailbox_.keep(std::move(message));
    version = kept.version;
    online = pushFor(kept, push);
  }
  // The service thread may be in a handler that waits for lock_: push with it released.
  if (online) service_.push(push.envelope, push.link);
  return version;
}

bool LoopbackCommService::announceNewest(const std::string& account, std::optional<uint64_t> version) {
  PushMsgNotifyInner notice;
  {
    // The lock ends with this block because pushTo() takes it again. A given version is sent as it
    // stands, whether or not the mailbox holds it.
    std::lock_guard guard(lock_);
    notice.set_version(version.value_or(mailbox_.newestVersion(account)));
  }
  return pushTo(account, pushEnvelope(qvproto::kMessageNoticeType, notice));
}

bool LoopbackCommService::kickOff(const std::string& account, const std::string& text) {
  return pushTo(account, kickOffNotice(text));
}

void LoopbackCommService::fillLoginAnswers(LoginAnswerFill fill) {
  std::lock_guard guard(lock_);
  loginAnswerFill_ = std::move(fill);
}

void LoopbackCommService::forgetSessions() {
  std::lock_guard guard(lock_);
  // Only the link ids go. Accounts on open links stay logged in, and linkIdOf() still returns the
  // old id, but a relogin with it gets the unknown link id code.
  sessions_.clear();
}

void LoopbackCommService::dropLinkAtMessage(std::size_t nth) {
  std::lock_guard guard(lock_);
  dropAtMessage_ = nth;
}

void LoopbackCommService::losePushes(bool lose) {
  std::lock_guard guard(lock_);
  // Read by pushFor() alone here, so kickOff() and announceNewest(), which go through pushTo(),
  // still reach the client.
  losePushes_ = lose;
}

void LoopbackCommService::holdSendAnswers(bool hold) {
  std::lock_guard guard(lock_);
  holdSendAnswers_ = hold;
}

void LoopbackCommService::answerHeldSends() {
  std::vector<HeldSendAnswer> held;
  {
    std::lock_guard guard(lock_);
    // Swapping empties the list in one step, so an answer is sent once even if this is called
    // twice. The hold itself stays set, and messages arriving later go on waiting.
    held.swap(heldSendAnswers_);
  }
  for (const HeldSendAnswer& send : held) {
    service_.withLink(send.link, [&send](LoopbackLink& link) { link.reply(send.request, kOk); });
  }
}

void LoopbackCommService::holdLoginAnswers(bool hold) {
  std::vector<HeldLoginAnswer> held;
  {
    std::lock_guard guard(lock_);
    // The switch and the list change under one lock, so a login is either in the list taken here
    // or sees the cleared switch and answers itself.
    holdLoginAnswers_ = hold;
    if (!hold) held.swap(heldLoginAnswers_);
  }
  for (const HeldLoginAnswer& login : held) {
    service_.withLink(login.link, [&login](LoopbackLink& link) {
      // A refused login may be among those held; it gets its code without an answer record.
      link.reply(login.request, login.code, login.code == kOk ? &login.answer : nullptr);
    });
  }
}

void LoopbackCommService::holdLogouts(bool hold) {
  std::vector<HeldLogout> held;
  {
    std::lock_guard guard(lock_);
    // Has to be cleared before the loop below: onLogout() checks it and would otherwise put the
    // logout straight back into the held list.
    holdLogouts_ = hold;
    if (!hold) held.swap(heldLogouts_);
  }
  for (const HeldLogout& logout : held) {
    service_.withLink(logout.link, [this, &logout](LoopbackLink& link) {
      // A later login on this link has already ended the old session, and running onLogout() now
      // would end the new one instead.
      if (logout.loggedInSince) {
        link.reply(logout.request, kOk);
      } else {
        onLogout(link, logout.request);
      }
    });
  }
}

std::vector<StoredMessage> LoopbackCommService::mailbox(const std::string& account) const {
  std::lock_guard guard(lock_);
  return mailbox_.all(account);
}

std::vector<LoopbackCommService::LoginSeen> LoopbackCommService::logins() const {
  std::lock_guard guard(lock_);
  return logins_;
}

uint64_t LoopbackCommService::confirmedVersion(const std::string& account) const {
  std::lock_guard guard(lock_);
  const auto found = confirmed_.find(account);
  // Returns 0 for an account that has confirmed nothing.
  return found == confirmed_.end() ? 0 : found->second;
}

std::string LoopbackCommService::linkIdOf(const std::string& account) const {
  std::lock_guard guard(lock_);
  const auto found = newestLinkId_.find(account);
  return found == newestLinkId_.end() ? std::string() : found->second;
}

// For callers that do not hold lock_. Code already under it uses accountOf(), as locking twice
// would deadlock.
std::string LoopbackCommService::accountOn(uint64_t link) const {
  std::lock_guard guard(lock_);
  return accountOf(link);
}

// --- Handlers (service thread) ------------------------------------------------------------

void LoopbackCommService::onLogin(LoopbackLink& link, const MsgLiteInner& request) {
  std::string account;
  uint32_t authType = 0;
  // Called before the block below because authenticate() takes lock_ itself.
  const uint32_t code = authenticate(request, account, authType);
  UserAuthRespInner answer;
  uint64_t earlier = 0;
  bool held = false;
  {
    std::lock_guard guard(lock_);
    if (code == kOk) {
      // A fresh login of an account logged in on another link signs that link out, as the
      // service does; a relogin with a link id is the same session come back.
      const auto previous = accountLinks_.find(account);
      // With account a on link 3, a fresh login on link 5 forgets link 3 and all of a's link ids,
      // so the old client cannot return with its id, and link 3 gets the kick-off at the end. A
      // relogin by link id skips this.
      if (authType != kLinkIdLogin && previous != accountLinks_.end() && previous->second != link.id()) {
        earlier = previous->second;
        linkAccounts_.erase(earlier);
        std::erase_if(sessions_, [&account](const auto& session) { return session.second == account; });
      }
      // A link carries one session: the one it carried ends, a held logout's among them, as a
      // server taking the link's requests in order ends it at the logout before this login.
      const auto carried = linkAccounts_.find(link.id());
      if (carried != linkAccounts_.end() && carried->second != account) {
        // The other account may have moved on: if b relogged in by link id on link 9, link 4 still
        // names b, and a login of a on link 4 must leave b's entry for 9 alone.
        const auto other = accountLinks_.find(carried->second);
        if (other != accountLinks_.end() && other->second == link.id()) accountLinks_.erase(other);
      }
      // The counter keeps ids distinct, such as "link-1-a" and then "link-2-a". A relogin gets a
      // new id too, and the one it used stays valid.
      const std::string linkId = "link-" + std::to_string(nextLinkId_++) + "-" + account;
      sessions_[linkId] = account;
      newestLinkId_[account] = linkId;
      linkAccounts_[link.id()] = account;
      accountLinks_[account] = link.id();
      // Tells holdLogouts(false) to answer these logouts without ending the session that begins
      // here.
      for (HeldLogout& logout : heldLogouts_) {
        if (logout.link == link.id()) logout.loggedInSince = true;
      }
      answer.set_connectorid(options_.connectorId);
      answer.set_version(mailbox_.newestVersion(account));
      answer.set_linkid(linkId);
      // Runs last, so it can override the values set above.
      if (loginAnswerFill_) loginAnswerFill_(account, answer);
    }
    held = holdLoginAnswers_;
    // The login has already taken effect; only its answer waits. Refusals wait as well.
    if (held) heldLoginAnswers_.push_back({link.id(), request, code, answer});
  }
  if (!held) link.reply(request, code, code == kOk ? &answer : nullptr);
  // Zero means no other link was signed out. The kick-off goes out even while the login answer is
  // held.
  if (earlier != 0) service_.push(kickOffNotice(kKickOffText), earlier);
}

uint32_t LoopbackCommService::authenticate(const MsgLiteInner& request, std::string& account, uint32_t& authType) {
  UserAuthInner auth;
  const bool decoded = decode(request, auth);
  std::lock_guard guard(lock_);
  // Recorded before the decode result is looked at, so an undecodable login also shows up in
  // logins(), with auth type 0 and not accepted.
  LoginSeen& seen = logins_.emplace_back();
  if (!decoded) return kUndecodableCode;
  seen.authType = auth.authtype();
  authType = auth.authtype();
  uint32_t code = options_.badCredentialsCode;
  if (auth.authtype() == kLinkIdLogin) {
    // The account comes from the link id alone; the user name and app id in the record are not
    // compared.
    const auto session = sessions_.find(request.token());
    if (session == sessions_.end()) return options_.unknownLinkIdCode;
    account = session->second;
    code = kOk;
  } else {
    const auto token = tokens_.find(auth.username());
    // An unknown account, a wrong app id and a bad credential all give the same code.
    if (token == tokens_.end() || auth.appid() != options_.appId) return code;
    const std::string& expected = token->second;
    bool valid = false;
    if (auth.authtype() == kSignedLogin) {
      // The digest covers the four parts joined without separators, in this order: app id "x",
      // account "bob" and token "t" give "xbob20160301100000t".
      valid =
          isSigningTime(auth.timestamp()) &&
          auth.sig() == upperMd5Hex(auth.appid() + auth.username() + auth.timestamp() + expected);
    } else if (auth.authtype() == kPasswordLogin || auth.authtype() == kTokenLogin) {
      valid = auth.password() == expected;
    }
    if (!valid) return code;
    account = auth.username();
    code = kOk;
  }
  seen.accepted = true;
  return code;
}

void LoopbackCommService::onLogout(LoopbackLink& link, const MsgLiteInner& request) {
  {
    std::lock_guard guard(lock_);
    if (holdLogouts_) {
      // Nothing else changes yet, so the link stays logged in and pushes go on reaching it.
      heldLogouts_.push_back({link.id(), request});
      return;
    }
    const auto found = linkAccounts_.find(link.id());
    if (found != linkAccounts_.end()) {
      // The account name lives in the entry that found points to, so that entry is erased last.
      accountLinks_.erase(found->second);
      linkAccounts_.erase(found);
    }
  }
  // A link without a login gets the same success answer.
  link.reply(request, kOk);
}

void LoopbackCommService::onSendMessage(LoopbackLink& link, const MsgLiteInner& request) {
  SendMsgInner sent;
  if (!decode(request, sent)) {
    link.reply(request, kUndecodableCode);
    return;
  }
  Push push;
  bool online = false;
  bool answer = true;
  {
    std::lock_guard guard(lock_);
    // Counts down over decodable messages, before the login check. With 2, the first message
    // leaves 1 and is handled, the second reaches 0 and hangs up; at 0 the countdown is off.
    if (dropAtMessage_ > 0 && --dropAtMessage_ == 0) {
      link.hangUp();
      return;
    }
    const std::string sender = accountOf(link.id());
    if (sender.empty()) {
      link.reply(request, kNotLoggedInCode);
      return;
    }
    StoredMessage message;
    message.sender = sender;
    message.receiver = sent.msgreceiver();
    message.hasMsgType = sent.has_msgtype();
    // A message sent without a type is kept as type 1, while hasMsgType remembers that none was
    // given.
    message.msgType = sent.has_msgtype() ? sent.msgtype() : 1;
    message.content = sent.msgcontent();
    message.contentLength = sent.msgcontentlen();
    message.userData = sent.msgdomain();
    message.dateCreated = dateCreated();
    // Joins the sender's newest link id and the request's client number, as in "link-3-bob|42", so
    // equal client numbers from different logins stay apart.
    message.senderMessageId = newestLinkId_[sender] + "|" + std::to_string(request.clientno());
    // keep() comes first because the push needs the kept message's version.
    online = pushFor(mailbox_.keep(std::move(message)), push);
    answer = !holdSendAnswers_;
    if (!answer) heldSendAnswers_.push_back({link.id(), request});
  }
  // The sender hears of its message before the receiver gets it, as from the real service.
  if (answer) link.reply(request, kOk);
  if (online) service_.push(push.envelope, push.link);
}

void LoopbackCommService::onConfirm(LoopbackLink& link, const MsgLiteInner& request) {
  ConfirmMsgInner confirm;
  if (decode(request, confirm)) {
    std::lock_guard guard(lock_);
    const std::string account = accountOf(link.id());
    // The latest confirmation wins, even if its version is lower than the one before. The answer
    // below is a success in every case, also for an undecodable request.
    if (!account.empty()) confirmed_[account] = confirm.version();
  }
  link.reply(request, kOk);
}

// --- Helpers ------------------------------------------------------------------------------

bool LoopbackCommService::decode(const MsgLiteInner& request,
                                 google::protobuf::MessageLite& record) const {
  std::string frame = request.payload();
  // A plain length other than 0 marks an enciphered payload, which is refused if no decipher
  // function was given.
  if (request.plainlen() != 0) {
    if (!options_.decipher) return false;
    frame = options_.decipher(request.payload(), request.plainlen());
  }
  // An empty frame counts as a failure, so a request without a payload is refused even if its
  // record has no required content. A result of 0 from decodeMessage() means success.
  return !frame.empty() && ProtoFrameBuffer::decodeMessage(&record, frame.data(),
                                                           static_cast<int32_t>(frame.size())) == 0;
}

std::string LoopbackCommService::accountOf(uint64_t link) const {
  const auto found = linkAccounts_.find(link);
  return found == linkAccounts_.end() ? std::string() : found->second;
}

bool LoopbackCommService::pushFor(const StoredMessage& message, Push& push) const {
  const auto receiver = accountLinks_.find(message.receiver);
  // Lost pushes look the same to the caller as an offline receiver; the message itself is already
  // in the mailbox.
  if (receiver == accountLinks_.end() || losePushes_) return false;
  push.link = receiver->second;
  // The notice carries only the version, so the client has to fetch the content with a sync
  // request.
  if (announceByNotice_) {
    PushMsgNotifyInner notice;
    notice.set_version(message.version);
    push.envelope = pushEnvelope(qvproto::kMessageNoticeType, notice);
    return true;
  }
  PushMsgInner pushed;
  fillMessageRecord(pushed, message);
  push.envelope = pushEnvelope(qvproto::kPushedMessageType, pushed);
  return true;
}

}  // namespace loopback
