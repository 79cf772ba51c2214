#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "servicecore/source/QVprotobuf/login/MsgLite.pb.h"
#include "servicecore/source/QVprotobuf/login/PersonInfoResp.pb.h"
#include "servicecore/source/QVprotobuf/login/UserAuthResp.pb.h"
#include "tests/servicecore/loopback/LoopbackMailbox.h"
#include "tests/servicecore/loopback/LoopbackService.h"

namespace loopback {

// The communication service's session and messaging side, on a LoopbackService: accounts log in
// with the signature the service checks (auth type 1: the upper-case MD5 hex digest of app id,
// account, time stamp and token) or with the link id it handed out (type 2, in the envelope's
// token); chat messages (29) are kept per receiver, answered and pushed (19) to the receiver's
// link (or announced by a version notice, 18); sync requests (27) get the kept messages (a
// service whose numbering jumps and each way of answering for versions it does not hold, on
// demand); confirmations (15) and logouts (21) are answered. A fresh login of an account logged
// in on another link pushes that link a kick-off (6, auth state 1, kKickOffText) and forgets its
// link ids. A receiver deletes a kept message (72): its sender gets a delete notice (21) naming
// the id its own client gave the message. A logged-in account sets its own profile (23, each set raising its person version)
// and asks for anyone's (24), and asks which accounts are logged in now (71). Faults on demand: a kick-off push, forgotten link ids, a link dropped at a given
// message, send or login answers held back, pushes lost.
//
// The handlers run on the service thread; the other methods may be called from any thread.
class LoopbackCommService {
 public:
  struct Options {
    std::string appId = "loopback-app";
    std::string connectorId = "loopback-connector";
    std::string dateCreated = "2016-03-01 10:00:00";  // the creation time every message gets
    // Instead, each message's arrival in milliseconds since 1970, as the app reads it (the demo's
    // servers, whose chats show real times).
    bool stampArrival = false;
    // Answer codes of a refused login: wrong credentials, and a link id the service does not
    // know (the client then logs in afresh).
    uint32_t badCredentialsCode = 520005;
    uint32_t unknownLinkIdCode = 520016;
    // The plain frame of an enciphered payload (the envelope's plainLen set). Without it, such a
    // request is refused as undecodable.
    std::function<std::string(std::string_view payload, uint32_t plainLen)> decipher;
  };

  // What an earlier link of an account hears when the account logs in afresh elsewhere.
  static constexpr const char* kKickOffText = "您的账号已在其他设备登录";

  // Answer codes of the service's own refusals.
  static constexpr uint32_t kUndecodableCode = 171132;
  static constexpr uint32_t kNotLoggedInCode = 550001;
  // A delete of a message version the account does not have.
  static constexpr uint32_t kUnknownMessageCode = 560404;
  // A sync request for versions none of which the account has (in SyncGaps::kNotAvailable).
  static constexpr uint32_t kNotAvailableCode = 580005;

  // Installs the handlers of types 15, 20, 21, 23, 24, 27, 29, 71 and 72 on `service` (not owned;
  // they are inert once this object has gone, before or after the service).
  LoopbackCommService(LoopbackService& service, Options options);
  explicit LoopbackCommService(LoopbackService& service)
      : LoopbackCommService(service, Options{}) {}
  ~LoopbackCommService();
  LoopbackCommService(const LoopbackCommService&) = delete;
  LoopbackCommService& operator=(const LoopbackCommService&) = delete;

  void addAccount(const std::string& account, const std::string& token);

  // A message from an account of the service itself to `receiver`: kept, and pushed when the
  // receiver is logged in. Its version.
  uint64_t deliver(const std::string& sender, const std::string& receiver, const std::string& text);
  // The same for a record of another type (a group command is type 9 with its command in the
  // user data).
  uint64_t deliverRecord(const std::string& sender, const std::string& receiver, uint32_t msgType,
                         const std::string& text, const std::string& userData);
  // A media message (voice 2, video 3, picture 4, file 6) whose attachment the file server holds
  // at `fileUrl`.
  uint64_t deliverMedia(const std::string& sender, const std::string& receiver, uint32_t msgType,
                        const std::string& fileUrl, const std::string& fileName);
  // Pushes the envelope to the account's link: false when it has none.
  bool pushTo(const std::string& account, const MsgLiteInner& envelope);
  // The request's inner record, deciphered first when the envelope says so.
  bool decode(const MsgLiteInner& request, google::protobuf::MessageLite& record) const;
  // Pushes a kick-off (auth state 1) with `text` to the account's link: false when it has none.
  bool kickOff(const std::string& account, const std::string& text);
  // Forgets every link id handed out, as a restarted service would.
  void forgetSessions();
  // The link that carries the nth chat message from now (1: the next) is dropped when that
  // message arrives; the message is neither kept nor answered. 0 cancels.
  void dropLinkAtMessage(std::size_t nth);
  // While set, chat messages are kept and pushed but not answered: their answers wait, as on a
  // server that stalls after taking them, until answerHeldSends() (clearing it leaves them waiting).
  void holdSendAnswers(bool hold);
  // Sends the waiting answers of chat messages, to the links still open.
  void answerHeldSends();
  // While set, messages are kept but their pushes (or notices) are lost on the way: the client
  // learns of them only from a later version.
  void losePushes(bool lose);
  // While set, logins are taken (an account logs in at once) but their answers wait; clearing it
  // sends the waiting answers, to the links still open.
  void holdLoginAnswers(bool hold);
  // While set, a logout is taken but not acted on yet, as by a slow server: its link stays the
  // account's (pushes go on reaching it) and its answer waits. Clearing it ends those sessions
  // and answers them, on the links still open. A login on the link meanwhile is taken after the
  // logout, as a server takes a link's requests in order: the logout's session ends before the
  // login's begins, and the one the login began stays.
  void holdLogouts(bool hold);

  // What a sync request gets for the versions the account does not have: they are left out of
  // a 200 answer; or 580005 when it has none of them (200 with those it has otherwise); or they
  // are left out and as many of the account's next messages above the highest asked come
  // instead.
  enum class SyncGaps { kLeaveOut, kNotAvailable, kNextInstead };
  void answerSyncGaps(SyncGaps gaps);
  // The `count` sync answers from the `nth` from now on (1: the next) fail, whatever the account
  // holds: with 580005, or as a 200 whose record does not decode, as a faulty service answers.
  enum class SyncFault { kNotAvailable, kUndecodable };
  void failSyncAnswers(std::size_t nth, std::size_t count, SyncFault fault);
  // Every sync request answered, in order: the versions it asked and the answer's code (a
  // failure made by failSyncAnswers included).
  struct SyncAnswered {
    std::vector<uint64_t> asked;
    uint32_t code = 0;
    uint32_t clientNo = 0;  // the request's
  };
  std::vector<SyncAnswered> syncAnswers() const;
  std::size_t syncAnswerCount() const;
  // Whether the last sync request answered had this client number.
  bool lastSyncAnswered(uint32_t clientNo) const;
  // The account's next message gets `version`, the following ones count on from it.
  void numberNextFrom(const std::string& account, uint64_t version);
  // The account's count starts again, as a restarted service's does: the messages it kept are
  // gone and the next gets `version`.
  void restartCount(const std::string& account, uint64_t version);
  // While set, a message is announced to its receiver by a new-message notice (type 18) with its
  // version instead of pushed whole: the client fetches it by sync.
  void announceByNotice(bool notices);
  // Announces the account's newest version to its link by a new-message notice (type 18), as
  // the service does for messages it kept, or `version`, as a faulty count would: false when the
  // account has no link.
  bool announceNewest(const std::string& account, std::optional<uint64_t> version = std::nullopt);

  // Fills what every accepted login's answer carries besides the link id and the newest
  // version (message versions, person and software versions, an offline call, a kick-off
  // state), after those are set. Runs on the service thread under the service's lock: it must
  // not call back into this object. Empty: nothing more.
  using LoginAnswerFill = std::function<void(const std::string& account, UserAuthRespInner& answer)>;
  void fillLoginAnswers(LoginAnswerFill fill);

  std::vector<StoredMessage> mailbox(const std::string& account) const;
  // Every login and relogin in arrival order: its auth type, and whether it was accepted.
  struct LoginSeen {
    uint32_t authType = 0;
    bool accepted = false;
  };
  std::vector<LoginSeen> logins() const;
  uint64_t confirmedVersion(const std::string& account) const;
  // The newest link id handed to the account; empty before its first login.
  std::string linkIdOf(const std::string& account) const;
  // The account logged in on the connection; empty when none.
  std::string accountOn(uint64_t link) const;

 private:
  struct Push {
    uint64_t link = 0;
    MsgLiteInner envelope;
  };

  void onLogin(LoopbackLink& link, const MsgLiteInner& request);
  void onLogout(LoopbackLink& link, const MsgLiteInner& request);
  void onSendMessage(LoopbackLink& link, const MsgLiteInner& request);
  void onSyncMessage(LoopbackLink& link, const MsgLiteInner& request);
  void onConfirm(LoopbackLink& link, const MsgLiteInner& request);
  void installProfileHandlers();
  void installDeleteHandler();
  void onDeleteReadMessage(LoopbackLink& link, const MsgLiteInner& request);
  void onSetPersonInfo(LoopbackLink& link, const MsgLiteInner& request);
  void onGetPersonInfo(LoopbackLink& link, const MsgLiteInner& request);
  void onGetUserState(LoopbackLink& link, const MsgLiteInner& request);
  // The request's record and the account logged in on its link: false when either is missing,
  // the refusal then already sent.
  bool takeFromAccount(LoopbackLink& link, const MsgLiteInner& request, google::protobuf::MessageLite& record,
                       std::string& account) const;

  // The account of a login and its auth type, or the refusal's code.
  uint32_t authenticate(const MsgLiteInner& request, std::string& account, uint32_t& authType);
  // Keeps a message from the service itself and pushes it when its receiver is logged in.
  uint64_t deliverStored(StoredMessage message);
  // The creation time a message arriving now gets.
  std::string dateCreated() const;
  // The account logged in on the link; empty when none. Under lock_.
  std::string accountOf(uint64_t link) const;
  // The push of a kept message to its receiver's link, when the receiver is logged in. Under lock_.
  bool pushFor(const StoredMessage& message, Push& push) const;

  HandlerGuard guard_;
  LoopbackService& service_;  // Not owned.
  const Options options_;

  mutable std::mutex lock_;                          // guards what follows
  std::map<std::string, std::string> tokens_;        // account -> token
  std::map<std::string, std::string> sessions_;      // link id -> account
  std::map<std::string, std::string> newestLinkId_;  // account -> link id
  std::map<uint64_t, std::string> linkAccounts_;     // connection -> account
  std::map<std::string, uint64_t> accountLinks_;     // account -> connection
  std::map<std::string, uint64_t> confirmed_;
  std::vector<LoginSeen> logins_;
  LoopbackMailbox mailbox_;
  uint64_t nextLinkId_ = 1;
  std::size_t dropAtMessage_ = 0;
  bool holdSendAnswers_ = false;
  struct HeldSendAnswer {
    uint64_t link = 0;
    MsgLiteInner request;
  };
  std::vector<HeldSendAnswer> heldSendAnswers_;
  bool losePushes_ = false;
  bool holdLoginAnswers_ = false;
  struct HeldLoginAnswer {
    uint64_t link = 0;
    MsgLiteInner request;
    uint32_t code = 0;
    UserAuthRespInner answer;
  };
  std::vector<HeldLoginAnswer> heldLoginAnswers_;
  bool holdLogouts_ = false;
  struct HeldLogout {
    uint64_t link = 0;
    MsgLiteInner request;
    bool loggedInSince = false;  // a login on the link followed it: only answered
  };
  std::vector<HeldLogout> heldLogouts_;
  SyncGaps syncGaps_ = SyncGaps::kLeaveOut;
  std::map<std::size_t, SyncFault> syncFaults_;  // by the answer's index among all answered
  std::vector<SyncAnswered> syncAnswers_;
  bool announceByNotice_ = false;
  LoginAnswerFill loginAnswerFill_;
  std::map<std::string, PersonInfoRespInner> profiles_;  // account -> profile and its version
};

}  // namespace loopback
