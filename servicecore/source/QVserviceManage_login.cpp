// The login session of the service manager: the login, relogin and logout requests with the
// login data a relogin needs, the login and logout answers, and the kick-off push.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "servicecore/source/KRTClient.h"
#include "servicecore/source/MD5.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/LoginAnswer.h"
#include "servicecore/source/QVprotobuf/login/MaintenanceOrders.h"
#include "servicecore/source/QVprotobuf/login/ServerAddress.h"
#include "servicecore/source/QVprotobuf/login/SessionRequests.h"
#include "servicecore/source/QVprotobuf/login/SpeedTest.h"
#include "servicecore/source/QVprotobuf/login/TextArgument.h"
#include "servicecore/source/QVprotobuf/login/UserAuthRequest.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_addrselect.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/servicecore_files.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

// Builds the login, relogin and logout requests, queues them and turns the server's answers into
// callbacks. A saved login leaves its credentials in loginData_ and an answer leaves its link id
// in simplyLoginToken_, both under loginLock_; a relogin is built from them and so has to follow a
// login. Logins and relogins go to the head of the queue, logouts to its tail. A new login
// replaces those still queued, and logouts asked before it are marked as superseded, so that their
// late answers can be told apart. Client numbers decide which request was asked first.
constexpr uint32_t kFirstLoginMode = 1;
constexpr uint32_t kLaterLoginMode = 2;
constexpr uint32_t kAnyConnector = 1;  // the speed test's server kind

// Widths of the kept login data, terminator excluded.
constexpr std::size_t kUserNameMax = 127;
constexpr std::size_t kTokenMax = 127;
constexpr std::size_t kTimestampMax = 15;
constexpr std::size_t kAppIdMax = 32;
constexpr std::size_t kImeiMax = 19;
// Unlike the widths above, this is the size of a whole buffer read as a C string, so it leaves
// room for at most 14 characters and the terminator.
constexpr std::size_t kTimeStampTextSize = 15;

// Formatting a null pointer with %s is undefined, so the traces print an empty text instead.
const char* printable(const char* value) { return value ? value : ""; }

// Used in two ways: makeLoginSignature calls it directly, and fillAuthRecord hands it to the wire
// library as the digest function. Both signatures therefore come from the same digest.
std::string loginDigest(const std::string& signing) { return MD5HexString(signing, true); }

// What a login and a relogin sign and send; the texts are the caller's.
struct LoginCredentials {
  // The struct owns nothing. Its pointers have to stay valid until the record is filled: Asynlogin
  // points at its own arguments, AsynRelogin at its local copy of the kept data.
  const char* appId;
  const char* userName;
  const char* token;
  const char* timestamp;
  const char* imei;
  uint32_t authType;
  uint32_t device;
  uint32_t mode;
};

// The authentication record of a login (no link id) or a relogin, signed now: 0, or the wire library's fill result.
int fillAuthRecord(UserAuthInner& record, const LoginCredentials& login, uint32_t networkType,
                   const std::string& sdkVersion, const char* reloginLinkId) {
  // The request below points at this buffer and at the caller's texts, so it must be used up
  // before the function returns.
  char stamp[kTimeStampTextSize];
  GetTimeStampText(stamp);
  qvproto::UserAuthRequest request;
  request.authType = login.authType;
  request.appId = login.appId;
  request.userName = login.userName;
  request.token = login.token;
  request.timestamp = login.timestamp;
  request.device = login.device;
  request.sdkVersion = sdkVersion.c_str();
  request.imei = login.imei;
  request.mode = login.mode;
  request.networkType = networkType;
  request.signingTime = stamp;
  request.digest = loginDigest;
  // A null link id chooses the login and any other pointer the relogin, even one to an empty text.
  // AsynRelogin passes c_str(), which is never null, so it gets the relogin fill even when no link
  // id is kept.
  return reloginLinkId ? qvproto::fillRelogin(record, request, reloginLinkId) : qvproto::fillLogin(record, request);
}

// Frames the authentication record into an envelope of type 20 (carrying the relogin token when
// one is given) and puts it at the head of the request queue.
int queueAuthRequest(QVserviceManage& manage, uint32_t* clientNo, const UserAuthInner& record,
                     const std::string* relogToken, QVserviceManage::SessionOf session) {
  // clientNo must not be null here. Zero asks for a new number, while 7 would be kept as 7; the
  // number is written back only once the envelope has been filled.
  const uint32_t number = *clientNo != 0 ? *clientNo : manage.GetNextClientNo();
  MsgLiteInner envelope;
  if (qvproto::fillRequestEnvelope(envelope, qvproto::kUserAuthType, number, &record) != 0) {
    return qvproto::kRecordCodingFailed;
  }
  if (relogToken) envelope.set_token(*relogToken);
  *clientNo = number;
  return manage.PutEnvelopeRequest(envelope, QVserviceManage::QueuePosition::Head, std::move(session));
}

// The connectors of a transfer policy go into the address table (and the address file); the
// auth state it orders holds only when it names a usable address or none at all: an order to
// move to addresses that do not parse is not followed.
uint32_t applyTransferPolicy(QVCore& core, const TransferPolicy& policy, uint32_t recordState,
                             uint32_t orderedState) {
  // With addresses that parse, the table is changed, the file is saved once and the ordered state
  // holds. With two addresses of which none parses, the record's own state is returned. With no
  // address at all nothing is saved, yet the ordered state holds.
  const std::vector<qvproto::ServerAddress> addresses = qvproto::transferAddresses(policy);
  if (policy.addrs_size() > 0 && addresses.empty()) {
    QV_TRACE("onAsynlogin,transfer policy without a usable address,ignored");
    return recordState;
  }
  for (const qvproto::ServerAddress& address : addresses) {
    qvcore_change_auth_ip(&core, address.host.c_str(), address.port,
                          static_cast<int32_t>(address.kind));
  }
  if (!addresses.empty()) qvcore_save_serverxml(&core);
  return orderedState;
}

void startSpeedTests(QVCore& core, const IpSpeedTestPolicy& policy) {
  // Each order in the policy starts its own ping; a policy that yields no orders starts none.
  for (const qvproto::SpeedTestOrder& order : qvproto::speedTestOrders(policy)) {
    qvcore_ping_server(&core, order.policy, order.uploadPolicy, order.clientIp.c_str(),
                       order.host.c_str(), order.port, kAnyConnector, order.count, order.timeOut,
                       order.sendIntervals);
  }
}

}  // namespace

void QVserviceManage::ClearSimplyLoginToken() {
  // The link id is also written by the login answer and copied by a relogin, so it is cleared
  // under the same lock.
  std::lock_guard guard(loginLock_);
  simplyLoginToken_.clear();
}

std::string QVserviceManage::simplyLoginToken() const {
  std::lock_guard guard(loginLock_);
  // Returned by value: a reference would be read after the lock is released, while a login answer
  // may be replacing the text.
  return simplyLoginToken_;
}

QVserviceManage::LoginData QVserviceManage::loginData() const {
  std::lock_guard guard(loginLock_);
  // The copy is made in one hold of the lock, so its fields belong together and are not a mix of
  // two logins.
  return loginData_;
}

int QVserviceManage::makeLoginSignature(const char* userName, const char* token, const char* appId,
                                        std::string& timestamp, std::string& signature) {
  // On a missing argument both outputs stay as they were.
  if (!qvproto::given(userName) || !qvproto::given(token) || !qvproto::given(appId)) {
    return qvproto::kArgumentMissing;
  }
  char stamp[kTimeStampTextSize];
  GetTimeStampText(stamp);
  // The caller gets the very stamp that goes into the signed text. It has to travel with the
  // signature, as a newer one would not match it.
  timestamp = stamp;
  // The whole text is signed, however long: a cut one would sign other credentials.
  signature = loginDigest(qvproto::loginSigningText(appId, userName, stamp, token));
  return 0;
}

int QVserviceManage::Asynlogin(uint32_t* tcpMsgIdOut, const char* userName, const char* token,
                               const char* appId, uint32_t authType, uint32_t device, bool save,
                               const char* imei, uint32_t networkType, uint32_t mode,
                               const char* timestamp) {
  QV_TRACE(
      "Asynlogin,tcpMsgIdOut=%u,userName=%s,token=%s,appId=%s, authType=%d,device=%d,save=%d,"
      "imei=%s,networkType=%d,mode=%d,timestamp=%s\n",
      tcpMsgIdOut ? *tcpMsgIdOut : 0, printable(userName), qv_trace_secret(token), printable(appId),
      static_cast<int32_t>(authType), static_cast<int32_t>(device), save, printable(imei),
      static_cast<int32_t>(networkType), static_cast<int32_t>(mode), printable(timestamp));
  // Tested before anything is changed, so an incomplete call leaves the kept login, the queue and
  // *tcpMsgIdOut untouched.
  if (!qvproto::given(userName) || !qvproto::given(token) || !qvproto::given(appId) ||
      !qvproto::given(imei)) {
    return qvproto::kArgumentMissing;
  }
  // Only a mode 1 login is held back by one that is pending. A second such call gets
  // kErrLoginPending, unless Asynlogout has queued a logout since the last login: that sets
  // logoutSinceLogin_ and lets it through. With mode 2 there is no such test.
  if (mode == kFirstLoginMode) {
    std::size_t logins = 0;
    CountPendingRequests(qvproto::kUserAuthType, logins);
    if (logins > 0 && !logoutSinceLogin_.load()) return kErrLoginPending;
  }
  UserAuthInner record;
  const LoginCredentials login{appId, userName, token, timestamp, imei, authType, device, mode};
  const int filled = fillAuthRecord(record, login, networkType, versionText(), nullptr);
  // A missing argument keeps its own code; every other failure of the fill is reported as a
  // signature that could not be made.
  if (filled != 0)
    return filled == qvproto::kArgumentMissing ? qvproto::kArgumentMissing : qvproto::kSignatureNotMade;

  // Kept only for a login that goes: a refused one leaves the relogins the account they had.
  if (save) {
    {
      // The fields change in one hold of the lock, so a relogin cannot pick up half of them. The
      // widths limit just these copies: the record was filled before from the caller's uncut
      // texts. The lock is released before the call state machine is told.
      std::lock_guard guard(loginLock_);
      loginData_.userName = CopyLimited(userName, kUserNameMax);
      loginData_.token = CopyLimited(token, kTokenMax);
      loginData_.timestamp = CopyLimited(timestamp, kTimestampMax);
      loginData_.appId = CopyLimited(appId, kAppIdMax);
      loginData_.imei = CopyLimited(imei, kImeiMax);
      loginData_.device = device;
      loginData_.authType = authType;
      loginData_.mode = mode;
    }
    core_.m_callStateMachine->setSelfSipNo(userName);
    core_.m_callStateMachine->setSelfAccount(userName);
  }

  // A null pointer or a zero asks for a new number; any other value is the caller's own and is
  // kept.
  uint32_t clientNo = tcpMsgIdOut && *tcpMsgIdOut != 0 ? *tcpMsgIdOut : GetNextClientNo();
  int queued = 0;
  {
    // Replacing the queued logins, queueing this one and noting its number form one step under
    // clientLoginLock_. EndSessionOfLogout takes the same lock, so it sees lastClientLogin_ either
    // before the whole step or after it.
    std::lock_guard guard(clientLoginLock_);
    // Each goes to the head: a login still queued would go after this one and cancel it.
    SupersedeQueuedLogins(clientNo);
    queued = queueAuthRequest(*this, &clientNo, record, nullptr, SessionOf{userName, true});
    if (queued == 0) lastClientLogin_ = clientNo;
  }
  // The number is handed back even when queueing failed; the return value tells the two cases
  // apart.
  if (tcpMsgIdOut) *tcpMsgIdOut = clientNo;
  if (queued != 0) return queued;
  // Cleared only once the login is queued; from here on another mode 1 login is refused while this
  // one is pending.
  logoutSinceLogin_ = false;
  QV_TRACE("Asynlogin,protoclientno=%u \n", clientNo);
  return 0;
}

int QVserviceManage::AsynRelogin(uint32_t* clientNo, uint32_t networkType) {
  LoginData kept;
  std::string relogToken;
  {
    // Credentials and link id are copied in one hold, so both stem from the same moment. The
    // pointers in the credentials below point into this local copy, not into the shared data.
    std::lock_guard guard(loginLock_);
    kept = loginData_;
    relogToken = simplyLoginToken_;
  }
  const LoginCredentials login{kept.appId.c_str(), kept.userName.c_str(), kept.token.c_str(),
                               kept.timestamp.c_str(), kept.imei.c_str(), kept.authType, kept.device, kept.mode};
  UserAuthInner record;
  if (fillAuthRecord(record, login, networkType, versionText(), relogToken.c_str()) != 0) {
    return qvproto::kSignatureNotMade;
  }

  // The fill chooses the kind of relogin, so it is read back from the record. Only a relogin by
  // link id also carries the token in the envelope.
  const bool tokenRelogin = record.authtype() == qvproto::kLinkIdRelogin;
  uint32_t number = clientNo ? *clientNo : 0;
  // A relogin goes to the head too, but it replaces no queued login and leaves lastClientLogin_
  // and logoutSinceLogin_ alone: those follow the client's own logins.
  const int queued = queueAuthRequest(*this, &number, record, tokenRelogin ? &relogToken : nullptr,
                                      SessionOf{kept.userName, false});
  if (clientNo) *clientNo = number;
  if (queued != 0) return queued;
  if (tokenRelogin) {
    QV_TRACE("AsynRelogin,protoclientno=%u,token=%s,settoken=%s \n", number,
             qv_trace_secret(relogToken.c_str()), qv_trace_secret(relogToken.c_str()));
  }
  QV_TRACE("AsynRelogin,protoclientno=%u,authtype=%d,prototype=%d \n", number,
           static_cast<int32_t>(record.authtype()), static_cast<int32_t>(qvproto::kUserAuthType));
  return 0;
}

int QVserviceManage::Asynlogout(uint32_t* clientNo) {
  // The kept login supplies both the imei in the record and the account of the session.
  // SupersedeLogoutsBefore later compares that account with the one of a new login.
  const LoginData login = loginData();
  LogoutInner record;
  qvproto::fillLogout(record, login.imei.c_str());
  MsgLiteInner envelope;
  const uint32_t number = TakeClientNo(clientNo);
  if (qvproto::fillRequestEnvelope(envelope, qvproto::kLogoutType, number, &record) != 0) {
    return qvproto::kRecordCodingFailed;
  }
  // The tail lets requests queued earlier go out before the session ends.
  const int queued = PutEnvelopeRequest(envelope, QueuePosition::Tail, SessionOf{login.userName, false});
  if (queued != 0) return queued;
  // Set only after the logout is queued; a failed one must not open the way for a second mode 1
  // login.
  logoutSinceLogin_ = true;
  QV_TRACE("Asynlogout,protoclientno=%u \n", number);
  return 0;
}

// Say login 12 of account A finds logouts 9 of A and 10 of B in the queue, both asked before it.
// Both leave the queue and are marked; 9 is answered with kErrCancelledByLogin, and 10 is
// returned. The caller now owns the returned requests and has to send them ahead of the login, as
// they are no longer queued anywhere.
std::vector<QVserviceManage::ServiceMessage> QVserviceManage::SupersedeLogoutsBefore(const ServiceMessage& login) {
  const auto askedBefore = [&login](uint32_t clientNo) { return KRTClient::askedBefore(clientNo, login.clientNo); };
  std::vector<ServiceMessage> unsent;
  {
    std::lock_guard guard(requestQueueLock_);
    std::erase_if(requestQueue_, [&](const ServiceMessage& queued) {
      if (queued.type != qvproto::kLogoutType || !askedBefore(queued.clientNo)) return false;
      unsent.push_back(queued);
      return true;
    });
  }
  // A logout waiting for room in the guard is in neither the queue nor the unsent list yet.
  // NoteHeld must follow the reset, or its number would still be listed as held.
  if (heldLogout_ && askedBefore(heldLogout_->clientNo)) {
    unsent.push_back(std::move(*heldLogout_));
    heldLogout_.reset();
    NoteHeld();
  }
  // The numbers are gathered now because the loop at the end moves requests out of this list.
  std::vector<uint32_t> superseded;
  for (const ServiceMessage& logout : unsent) superseded.push_back(logout.clientNo);
  {
    std::lock_guard guard(pendingLock_);
    // Whatever answers them now, the server's or a local one, reaches the client after this.
    for (const auto& [clientNo, entry] : pending_) {
      // A logout already in the pending table is only marked; it is neither answered here nor
      // returned.
      if (entry.type == qvproto::kLogoutType && askedBefore(clientNo)) superseded.push_back(clientNo);
    }
  }
  if (superseded.empty()) return {};
  {
    // The marks have to be in place before PutLocalAnswer runs below, so that TakeSupersededLogout
    // finds them when the answers arrive.
    std::lock_guard guard(supersededLock_);
    supersededLogouts_.insert(superseded.begin(), superseded.end());
  }
  // The same account signs in again: its logout has nothing left to end. Another account's
  // would stay signed in at the server (its pushes reaching this link, its notifications this
  // device): its logout goes first.
  std::vector<ServiceMessage> endFirst;
  for (ServiceMessage& logout : unsent) {
    if (logout.account != login.account) {
      QV_TRACE("logout superseded by another account's login, sent first,protoclientno=%u \n", logout.clientNo);
      endFirst.push_back(std::move(logout));
      continue;
    }
    QV_TRACE("logout superseded by the login,protoclientno=%u \n", logout.clientNo);
    PutLocalAnswer(qvproto::kLogoutType, logout.clientNo, kErrCancelledByLogin);
  }
  return endFirst;
}

void QVserviceManage::SupersedeQueuedLogins(uint32_t login) {
  std::vector<uint32_t> replaced;
  {
    std::lock_guard guard(requestQueueLock_);
    // This removes relogins as well, since both kinds have the type kUserAuthType. The numbers are
    // collected under the lock and answered after it is released.
    std::erase_if(requestQueue_, [&](const ServiceMessage& queued) {
      if (queued.type != qvproto::kUserAuthType) return false;
      replaced.push_back(queued.clientNo);
      return true;
    });
  }
  for (const uint32_t clientNo : replaced) {
    QV_TRACE("login replaced before it went,protoclientno=%u,by=%u \n", clientNo, login);
    PutLocalAnswer(qvproto::kUserAuthType, clientNo, kErrCancelledByLogin);
  }
}

bool QVserviceManage::ClientLoginPending() const {
  std::lock_guard guard(pendingLock_);
  for (const auto& [clientNo, entry] : pending_) {
    // Both conditions count: an entry that is no longer kWaiting does not make a login pending,
    // though it is still in the table.
    if (entry.clientLogin && entry.status == kWaiting) return true;
  }
  return false;
}

bool QVserviceManage::TakeSupersededLogout(uint32_t clientNo) {
  std::lock_guard guard(supersededLock_);
  // Asking also removes the mark, so a number yields true once and false after that.
  return supersededLogouts_.erase(clientNo) > 0;
}

// With the last login at 12, a logout asked before it, such as 9, returns false and end is not
// called: the session now belongs to the newer login. For a later logout end runs while the lock
// is held, so no other thread can queue a login in the middle of it. A lastClientLogin_ of 0 means
// no login has been noted.
bool QVserviceManage::EndSessionOfLogout(uint32_t logout, const std::function<void()>& end) {
  std::lock_guard guard(clientLoginLock_);
  if (lastClientLogin_ != 0 && KRTClient::askedBefore(logout, lastClientLogin_)) return false;
  end();
  return true;
}

int QVserviceManage::onAsynlogin(const MsgLiteInner& envelope) {
  int32_t reason = static_cast<int32_t>(envelope.errorcode());
  const uint32_t clientNo = envelope.clientno();
  QV_TRACE("onAsynlogin,errcode=%d,protoclientno=%u \n", reason, clientNo);

  UserAuthRespInner record;
  // Three outcomes follow: 0 for a decoded record, kNothingToDecode for an answer without one, and
  // any other value for a decoding failure.
  const int taken = TakeInnerRecord(envelope, record, Decipher::Never, nullptr);
  if (taken != kNothingToDecode) {
    std::lock_guard guard(loginLock_);
    // Once an answer with a record has come, even one that fails to decode, the kept mode goes
    // from 1 to 2, so later relogins send 2.
    if (loginData_.mode == kFirstLoginMode) loginData_.mode = kLaterLoginMode;
  }
  uint32_t authState = 0;
  std::optional<std::string> json;
  if (taken == 0) {
    qvproto::LoginAnswer answer =
        qvproto::userAuthRespJson(record, qv_trace_secret(record.linkid().c_str()));
    authState = answer.authState;
    // An answer without a link id leaves the earlier one in place for the next relogin.
    if (record.has_linkid()) {
      {
        std::lock_guard guard(loginLock_);
        simplyLoginToken_ = record.linkid();
      }
      QV_TRACE("onAsynlogin, m_simplyLoginToken=%s\n", qv_trace_secret(record.linkid().c_str()));
    }
    if (record.has_transferpolicy()) {
      authState =
          applyTransferPolicy(core_, record.transferpolicy(), record.authstate(), authState);
    }
    if (record.has_ipspeedtestpolicy()) startSpeedTests(core_, record.ipspeedtestpolicy());
    if (record.has_loguploadpolicy() && core_.m_callbacks.onReceiveServerEnableTrace) {
      const qvproto::TraceOrder order =
          qvproto::traceOrder(record.loguploadpolicy(), GetTimeSeconds());
      core_.m_callbacks.onReceiveServerEnableTrace(&core_, order.on, order.level, order.policy,
                                                   order.timeOutStamp);
    }
    if (record.has_configparams() && record.configparams().has_confirmcount()) {
      core_.m_confirmThreshold = static_cast<int32_t>(record.configparams().confirmcount());
    }
    qv_trace_print("onConnectState", __LINE__, "jsonString=%s", answer.traceJson.c_str());
    json = std::move(answer.json);
  } else if (taken != kNothingToDecode) {
    // A decoding failure replaces the server's code, while an answer without a record keeps it.
    reason = taken;
  }
  if (core_.m_callbacks.onConnect) {
    // Called last, so a relogin made from the callback already finds the new link id and
    // addresses. The text is null when there is none, and it belongs to this method: a client that
    // needs it longer has to copy it.
    core_.m_callbacks.onConnect(&core_, clientNo, reason, static_cast<int32_t>(authState),
                                json ? json->c_str() : nullptr);
  }
  return reason;
}

int QVserviceManage::onAsynloginout(const MsgLiteInner& envelope) {
  const auto reason = static_cast<int32_t>(envelope.errorcode());
  QV_TRACE("onAsynloginout,errcode=%d,protoclientno=%u \n", reason, envelope.clientno());
  // The answer is reported by number and code alone; no record is read and the kept login data
  // stays.
  if (core_.m_callbacks.onLogOut) core_.m_callbacks.onLogOut(&core_, envelope.clientno(), reason);
  return reason;
}

// The server ends the session (auth state 1 or 4: logged in elsewhere) or orders a move. Client
// number 0 marks the result as pushed, not as the answer of a login.
int QVserviceManage::onPushAuthState(const MsgLiteInner& envelope) {
  UserAuthRespInner record;
  const int taken = TakeInnerRecord(envelope, record, Decipher::Never, nullptr);
  // A push without a record is no error, and the client is not told of it.
  if (taken == kNothingToDecode) return 0;
  qvproto::KickoffNotice notice;
  if (taken == 0) notice = qvproto::kickoffJson(record);
  QV_TRACE("onPushAuthState,authState=%u,decoded=%d", notice.authState, taken == 0);
  if (core_.m_callbacks.onConnect) {
    core_.m_callbacks.onConnect(&core_, 0, kAnswerOk, static_cast<int32_t>(notice.authState),
                                notice.json ? notice.json->c_str() : nullptr);
  }
  return taken;
}

std::string QVserviceManage::OwnAccount() const {
  // The lock is taken here, so callers need not hold it, and they get a copy that a later login
  // cannot change.
  std::lock_guard guard(loginLock_);
  return loginData_.userName;
}
