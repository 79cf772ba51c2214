#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "KRTiPhoneSDK/QVDeviceDelegate.h"
#include "KRTiPhoneSDK/QVError.h"
#include "KRTiPhoneSDK/QVLoginInfo.h"
#include "KRTiPhoneSDK/QVResultDictionary.h"
#include "KRTiPhoneSDK/QVSyncWalk.h"
#include "platform/base/object.h"
#include "platform/foundation/observation.h"
#include "platform/foundation/value.h"

namespace dispatch {
class Queue;
}  // namespace dispatch
namespace foundation {
struct Notification;
}  // namespace foundation
namespace media {
class AudioPlayer;
}  // namespace media
namespace net {
class CallCenter;
class Reachability;
class TelephonyNetworkInfo;
}  // namespace net
namespace ui {
class Application;
}  // namespace ui
class QVMeetingManager;
struct QVInterphoneMeetingMsg;
class QVMcmCmdMessage;
class QVMessage;
struct QVMultiVideoMeetingMsg;
struct QVMultiVoiceMeetingMsg;
class QVMultiDeviceState;
class QVPersonInfo;
class QVUserState;
class QVMeetingManagerImplement;
class QVMessageManager;
class QVMessageManagerImplement;
class QVVoIPManager;
class QVVoIPManagerImplement;

// Network types, shared with the core.
inline constexpr int64_t kQVNetworkNone = 0;
inline constexpr int64_t kQVNetworkWifi = 1;
inline constexpr int64_t kQVNetwork4G = 2;
inline constexpr int64_t kQVNetwork3G = 3;
inline constexpr int64_t kQVNetwork2G = 4;
inline constexpr int64_t kQVNetworkLan = 5;

// The client's version texts: the one handed to the core with the server-address file (and
// part of the trace file's name), and the library's own.
inline constexpr const char* kQVSdkVersion = "5.2.0r";
inline constexpr const char* kQVLibVersion = "4.1";

// SwitchServerEvn: neither a working copy nor the SDK bundle has the server-address file.
inline constexpr int kQVErrorServerFileMissing = 170016;
// Checks of the client and answers of the connect report.
inline constexpr int64_t kQVErrorEmptyValue = 170002;
inline constexpr int64_t kQVErrorWrongType = 170012;
inline constexpr int64_t kQVAnswerConnecting = 100;
inline constexpr int64_t kQVErrorKickedOff = 175004;

// User-defaults key of the last device-detail upload's result (200 once one succeeded).
inline constexpr const char* kQVDeviceInfoReportKey = "deviceInfoReport";
// User-defaults key of the push token's text, which the communication login sends.
inline constexpr const char* kApplicationDeviceTokenKey = "application_deviceToken";
// Notifications that switch on the facade's debug lines and the core's trace file.
inline constexpr const char* kQVSdkLogNotification = "qvdevice.sdk.log";
inline constexpr const char* kQVDetailSdkLogNotification = "qvdevice.detail.sdk.log";

// The communication client's one facade for the app. Start-up (make through sharedInstance())
// creates the service core with the client's callback table, points it at the server-address
// file and watches the network; destruction shuts the core down. The core's events come back
// on its threads, are decoded on the facade's serial parse queue and reach the delegate or the
// waiting completions on the main thread.
//
// Main thread, except where noted. The facade is let go on the main thread whichever thread
// drops the last reference to it.
class QVDevice : public foundation::Object {
  FOUNDATION_CLASS(QVDevice)

 public:
  using Completion = std::function<void(const QVError&)>;

  // Made on first use (any thread) and kept for the life of the process. When the last holder
  // of it lets it go (resetShared() at the end of main), the facade is stopped, its parse queue
  // drained and the facade destroyed before that release returns.
  static std::shared_ptr<QVDevice> sharedInstance();
  // The facade that the core's events reach: null before its start-up and from the start of
  // its shut-down. Any thread.
  static std::shared_ptr<QVDevice> current();

  QVDevice();
  ~QVDevice() override;
  // Stops the facade as its destruction would, once: no core event reaches it any more and the
  // core's threads are joined. Main thread.
  void shutDown();
  // Waits until every parse-queue item queued so far has run.
  void drainParseQueue();
  void didInit() override;

  // The object every event of the communication client is reported to; not owned. Any thread.
  void setDelegate(std::weak_ptr<QVDeviceDelegate> delegate);
  std::shared_ptr<QVDeviceDelegate> delegate() const;

  std::shared_ptr<QVMessageManager> messageManager() const;
  std::shared_ptr<QVVoIPManager> VoIPManager() const;
  std::shared_ptr<QVMeetingManager> meetingManager() const;
  const std::shared_ptr<QVMessageManagerImplement>& messageManagerImp() const { return messageManagerImp_; }
  const std::shared_ptr<QVVoIPManagerImplement>& VoIPManagerImp() const { return VoIPManagerImp_; }
  const std::shared_ptr<QVMeetingManagerImplement>& meetingManagerImp() const { return meetingManagerImp_; }

  // The first start-up step that failed, with its code (0: none failed).
  const QVError& startupError() const { return startupError_; }

  // Logged in. Any thread.
  bool isRegisted() const { return isRegisted_.load(); }
  void setIsRegisted(bool registered) { isRegisted_.store(registered); }
  // The app is in the background. Any thread.
  bool isAppBackgound() const { return isAppBackgound_.load(); }
  // At the end of every call: when the app is in the background and nothing records, the core
  // is told so (it may let the link go). Main thread.
  void checkBackgroundAfterCall() const;
  bool isSandbox() const { return isSandbox_; }
  // The last network type handed to the core. Any thread.
  int64_t curNetWorkType() const { return curNetWorkType_.load(); }
  bool isOpenLog() const { return isOpenLog_.load(); }

  // The logged-in account ("" when none). Any thread.
  std::string username() const;
  void setUsername(std::string username);
  // The file server's private-cloud account.
  const std::string& companyId() const { return companyId_; }
  const std::string& companyPwd() const { return companyPwd_; }

  // Completions of the login and the logout in progress. Each hears the result of its own
  // request; one that a later login or logout replaces hears 171141 (replaced) at once.
  const Completion& loginBlock() const { return loginBlock_; }
  void setLoginBlock(Completion completion);
  const Completion& logoutBlock() const { return logoutBlock_; }
  void setLogoutBlock(Completion completion);

  // Files of the SDK resource bundle "KRTSDKBundle.bundle" in the app's resources: the path of
  // `fileName` there, or "" when the bundle is missing or the name is empty (whether the file
  // exists is the caller's question). Any thread.
  static std::string getResourceBundlePath(std::string_view fileName);
  std::string getLIBVersion() const { return kQVLibVersion; }
  // The hardware model identifier (the machine of uname).
  static std::string getDeviceVersion();

  // Log switches and debug lines. "qvdevice.sdk.log" turns the facade's lines on for good;
  // "qvdevice.detail.sdk.log" writes the core's trace into the documents folder.
  void OC_SDK_LOG_OPEN(const foundation::Notification& notification);
  void CPPSDK_LOG_OPEN(const foundation::Notification& notification);
  // "QVDeviceSDK LOG:<text>" to the system log once the lines are on. Any thread.
  void printDebugLog(std::string_view text) const;

  // The app moves to the background or comes back.
  void appDidEnterBackgroundFun(const foundation::Notification& notification);
  void appWillEnterForegroundFun(const foundation::Notification& notification);

  // Push token: stored under "application_deviceToken" as lower-case hexadecimal; a failed
  // registration changes nothing.
  void applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application* application,
                                                                   const std::string& deviceToken);
  void applicationDidFailToRegisterForRemoteNotificationsWithError(ui::Application* application,
                                                                   const std::string& error);
  // After a login: reports the stored push token to the server unless this user has reported
  // it already and the login answer's "apple" (number or text) is below 1.
  void reportDeviceToken(const foundation::Value& apple);
  // Uploads the device description (system, version, model) with the push token.
  void reportDeviceDetailInfo();

  // The device id (15 characters) kept in the secure store: the stored one, else a new one.
  std::string getUUID();
  // Makes, stores and returns a new device id.
  std::string uuid();
  // Stores the id; an empty one removes the stored id.
  void storeUUID(const std::string& deviceId);

  // Settings for the core.
  void setPrivateCloudCompanyId(const std::string& companyId, const std::string& companyPwd);
  void setServiceIp(const std::string& serviceIp, int32_t port, const std::string& softVersion);
  // Switches to the sandbox server-address file or back: 0, the core's refusal, or
  // kQVErrorServerFileMissing.
  int SwitchServerEvn(bool sandbox);
  void setDisplayAuthWarn(bool warn);

  // The access server the core chose, as "host:port"; the fallback address before any choice.
  // Any thread.
  std::string getLVSIP() const;
  void onChoiceLvsIP(std::string hostAndPort);

  // Network type. A reachability change reports no network and Wi-Fi at once; a cellular one
  // after two readings of the radio type, 1.0 s and 1.2 s after the change.
  void registReachabilty();
  void networkReachabilityChanged(const foundation::Notification& notification);
  void reachabilityChangedWLAN(int attempt);
  // The cellular generation from the radio technology; none gives kQVNetworkNone.
  int64_t NetworkTypeFromStatusBar() const;
  static int64_t ios7NetworkType(std::string_view radioAccessTechnology);
  // Keeps the type and hands it to the core with the address and the Wi-Fi name.
  void setCurNetWorkType(int64_t networkType, bool force);
  // The address of "en0", else of "pdp_ip0", else "0.0.0.0".
  static std::string getIPAddress();
  // Interface name to IPv4 address of every interface that is up; empty when none.
  static std::map<std::string, std::string> getIPAddresses();
  // The joined Wi-Fi network's information ({"SSID": name}); null when none. Any thread.
  static foundation::Value fetchSSIDInfo();
  // Starts watching the phone's own calls: each change reaches the delegate's onSystemEvents
  // on a background queue.
  void handleSystemCallEvent();

  // Work on the parse queue, without waiting. Any thread.
  void executeParseLocked(std::function<void()> work);
  // Runs on the main thread: at once when called there, else queued. Any thread.
  void performBlockOnMainThread(std::function<void()> block);
  // Runs 0.5 s from now on the calling thread's run loop. Any thread.
  void performBolockDelayOnCurThread(std::function<void()> block);
  void callBlock(const std::function<void()>& block);
  // Lets the login and logout completions go on the main thread.
  void releaseBlocksOnMainThread();

  // Generic answers: finish the pending request of the dictionary's client sequence number with
  // (error, argv1), (error, argv1, argv2) or (error, callbackData) when its record holds that
  // completion; the record goes either way. An unknown number is dropped silently.
  void onCallbackReason_Argv1(const QVResultDictionary& result);
  void onCallbackReason_Argv1_Argv2(const QVResultDictionary& result);
  void onCallbackReason_CallBackData(const QVResultDictionary& result);

  // Login (main thread). The checks, and the core, refuse through the completion 0.5 s later,
  // leaving the identity (account, version key, version store, local version, sync) and the
  // login or logout under way as they were. Once the core takes the login the identity is its
  // account's, and the completion gets the login's first report other than 100; a login still
  // waiting for its own is replaced (171141). Every other report (reconnections, failures,
  // kick-offs) reaches the delegate. `info` gets mode 1 unless it asks for 2.
  void login(const std::shared_ptr<QVLoginInfo>& info, Completion completion);
  // Logout (main thread): the completion gets the answer to this logout, or the core's refusal;
  // one still waiting when another logout or a login is taken is replaced (171141).
  void logout(Completion completion);

  // The identity whose message versions are kept: "<app key>[#s]#<account>" of the last login.
  // Any thread.
  std::string versionKey() const;
  // The server's link id of the last connect. Any thread.
  std::string linkerid() const;
  // The newest message version the server held at the last connect; the offline phase lasts
  // until it is delivered. Any thread.
  uint64_t offlineMsgVerEnd() const { return offlineMsgVerEnd_.load(); }
  bool isHaveHistory() const { return isHaveHistory_.load(); }
  void setIsHaveHistory(bool have) { isHaveHistory_.store(have); }

  // A connect report (slot 2) on the parse queue: errors, kick-off, message versions, and the
  // follow-ups of a successful connect. The report of a login a later one replaced, and any
  // 171141 (a login replaced: the later one decides), only end that login.
  void onConnectReport(uint32_t clientNo, int32_t reason, const std::string& json);
  // Main thread: the held login's own report other than 100 to its completion, every other one
  // (but a 171141) to the delegate.
  void reportLoginBlock(uint32_t clientNo, const QVError& error);
  // Main thread: the logout's answer to its completion; a 200 clears the account unless a login
  // was asked after the logout.
  void reportLogoutBlock(uint32_t clientNo, const QVError& error);
  void reportServerLinkId(const std::string& linkId);
  void reportPersonVersion(uint64_t version);
  void reportSoftVersion(const foundation::Value& answer);

  // The offline exchange of a connect, on the parse queue: the count to the delegate, its wish
  // back (-1 when it has none), and the start of the history phase.
  void onHistoryMessageCountWithNumber(int64_t count);
  int64_t onCountHistoryToGet();
  void needToGetHistoryMessage();
  // The delegate's id of a call that came while offline. Parse queue.
  std::optional<std::string> onNeedGetOfflineOfCallId();

  // Person info, user states and own devices (main thread). Each asks the core once; the
  // completion gets the server's answer on the main thread, or the core's refusal 0.5 s later.
  using PersonInfoCompletion = std::function<void(const QVError&, std::shared_ptr<QVPersonInfo>)>;
  using UserStateCompletion = std::function<void(const QVError&, std::shared_ptr<QVUserState>)>;
  using UserStatesCompletion = std::function<void(const QVError&, std::vector<std::shared_ptr<QVUserState>>)>;
  using DeviceStatesCompletion =
      std::function<void(const QVError&, std::vector<std::shared_ptr<QVMultiDeviceState>>)>;
  // Sends nickname, sex, birth and sign; the completion gets `info` back with its new version.
  void setPersonInfo(std::shared_ptr<QVPersonInfo> info, PersonInfoCompletion completion);
  // The logged-in user's profile.
  void getPersonInfo(PersonInfoCompletion completion);
  void getOtherPersonInfoWith(const std::string& account, PersonInfoCompletion completion);
  // No account at all is refused (170002); an empty one is asked for.
  void getUserState(const std::optional<std::string>& account, UserStateCompletion completion);
  // No list, or an empty one, is refused (170002).
  void getUsersState(const std::optional<std::vector<std::string>>& accounts, UserStatesCompletion completion);
  void getMineOnlineMultiDevice(DeviceStatesCompletion completion);
  // Their answers.
  void onSetPersonInfo(const QVResultDictionary& result);
  void onGetPersonInfoData(const QVResultDictionary& result);
  void onGetUserState(const QVResultDictionary& result);
  void onMessage_ReceiveMultiDevicesState(const QVResultDictionary& result);

  // Incoming messages, in version order. A record is first kept in the version store; the
  // delivery loop hands stored records to the parser strictly in version order and stops at the
  // first version known but not yet fetched, which the synchronisation then fetches (at most 10
  // versions per request, one request in flight). Parse queue, unless noted.
  //
  // A pushed record (slot 13): duplicate and restart checks, then store, gap, delivery, sync.
  void onReceiveMessage(uint64_t version, const std::string& text);
  // A pushed record that by its own fields is neither to nor from `account` (letters in either
  // case), nor a group's or the desk's: another account's, which this session must neither keep
  // nor show. False with no account, or a record that is no JSON object.
  static bool isAnotherAccountsRecord(const std::string& text, const std::string& account);
  // The delivery loop; also ends the offline phase once its last version is delivered.
  void reportMessage();
  // One record to the app (a chat message, a group command or a delete notice): false when it
  // is not JSON, and then nothing is delivered and the local version does not move.
  bool parseMessage(const std::string& text);
  // Main thread: a chat message to the delegate (offline while the history phase lasts).
  void onTextMessageReceived(const std::shared_ptr<QVMessage>& message);
  // Main thread: a customer-service desk message to the delegate.
  void onMcmTextMessageReceived(const std::shared_ptr<QVMessage>& message);
  // The command dictionaries of group commands and delete notices: "sender", "userdata" (still
  // Base64) and "msgDateCreated". The sender of these records is the service itself: they are
  // not a peer's word. A group command becomes a group notice for the delegate, by its
  // "auditType"; one that does not decode, or of a kind without a notice, is dropped.
  void onReceiverGroupCommandMessage(const foundation::Value& command);
  void onReceiverDeleteMessage(const foundation::Value& command);
  // Asks for the next versions to fetch (see QVSyncWalk.h), unless a request is out or the
  // pause after a failed answer runs (its end asks).
  void syncMessageDevice();
  // The answer to a sync request (slot 16): its records are stored and delivered, and what it
  // said of the versions asked goes to the sync's rule (QVSyncWalk.h: each version is given up
  // at its own third miss; only a stretch far from every message is crossed unasked). Any
  // answer but 200, 171142 and 580005 is asked again after 2 s. Only the answer to the request
  // out counts, and only while the gaps it was planned on are today's: any other is logged and
  // left alone.
  void onSyncMessage(uint32_t clientNo, int32_t reason, const std::string& text);
  // The server holds messages up to `version` (slot 14); of one beyond the order the store
  // keeps, those up to its top.
  void onReceiveMessageVersion(uint64_t version);
  // Main thread: ends the offline-history phase once.
  void onInnerReceiveHistoryMessageCompletion(bool done);
  // Work on the parse queue `seconds` from now (counted by the main loop's clock). Any thread.
  void executeParseAfter(double seconds, std::function<void()> work);
  // The most the app is told of messages waiting at login. What is fetched is not bounded by
  // it: a login answer further ahead than this announces versions, not messages, and the sync
  // crosses the stretch the server does not hold.
  static constexpr int64_t kOfflineCountMax = 1000000;

  // The message road's version writes (the version store's rows and the saved local
  // version) are held and made in batches, at most a second apart, instead of once per
  // message; they are written at once when the app goes to the background or ends and when
  // the facade stops. Start-up begins holding; shut-down ends it.
  void holdVersionWrites();
  void flushVersionWrites();
  void stopHoldingVersionWrites();

  // The send result of a message manager's request. Main thread.
  void onMessageSendReport(const QVResultDictionary& result);
  // A file transfer's ratio to its record's progress delegate; the result of a download or of a
  // deletion to its record's completion. Main thread.
  void onProgressReportCallback(const QVResultDictionary& result);
  void onDownloadFileCallback(const QVResultDictionary& result);
  void onDeleteReadMessageCallBack(const QVResultDictionary& result);

  // Group answers with data (main thread): each finishes its pending request, and a query for a
  // whole list asks for the next page first (pages of 20 after the last entry) until a page is
  // empty, brings nothing new, or fails. A number nobody waits for is dropped.
  void onCreateGroupCallback(const QVResultDictionary& result);
  void onQueryOwnGroupCallback(const QVResultDictionary& result);
  void onSearchGroupCallback(const QVResultDictionary& result);
  void onQueryGroupDetailCallback(const QVResultDictionary& result);
  void onQueryGroupMemberCallback(const QVResultDictionary& result);
  void onQueryGroupMemberCardCallback(const QVResultDictionary& result);

  // The customer-service desk. The answer to a desk request (main thread); its record stays
  // findable for 30 s after the answer.
  void onMCMMessageSendReport(const QVResultDictionary& result);
  // A message the desk pushed (slot 45), and a desk command (slot 46). Parse queue.
  void onReceiveMcmMessage(const std::string& text);
  void onReceiveMcmCmdMessage(uint64_t event, const std::string& text);
  // A desk command to the delegate. Main thread.
  void onReceiverCommandMessage(const std::shared_ptr<QVMcmCmdMessage>& command);

  // Call events (main thread): each updates the call's record in the running-call registry,
  // plays or stops the tones and reports to the delegate. Events of calls the registry does
  // not hold are dropped.
  void onVoIP_CallIncomingCallback(const QVResultDictionary& event);
  void onVoIP_CallProceedingCallback(const std::string& callId);
  void onVoIP_CallAlertingCallback(const std::string& callId);
  void onVoIP_CallAnsweredCallback(const std::string& callId);
  // A busy failure reports failed at once and released 14 s later, unless a release of the
  // call comes first.
  void onVoIP_CallFailedCallback(const QVResultDictionary& event);
  void onVoIP_CallReleasedCallback(const std::string& callId);
  void onVoIP_ReceivedDTMFCallback(const QVResultDictionary& event);
  void onVoIP_SwitchCallMediaTypeRequestCallback(const QVResultDictionary& event);
  void onVoIP_SwitchCallMediaTypeResponseCallback(const QVResultDictionary& event);
  void onVoIP_RemoteVideoRatioChange(const QVResultDictionary& event);

  // Tones of calls: one player at a time; playing switches the core's loudspeaker on, stopping
  // switches it off. A path that does not open plays nothing.
  void playSound(const std::string& path, int loops);
  void stopSound();
  bool isPlayingSound() const { return static_cast<bool>(player_); }

  // Meeting answers (main thread): each finishes the pending request of its client sequence
  // number; the member-video answers reach the completion of the latest request of their kind.
  void onMeeting_CreateMultimediaMeetingCallBack(const QVResultDictionary& result);
  void onMeeting_QueryMeetingMembersCallBack(const QVResultDictionary& result);
  void onMeeting_DismissMultiMediaMeetingCallBack(const QVResultDictionary& result);
  void onMeeting_QueryMultiMediaMeetingsCallBack(const QVResultDictionary& result);
  void onMeeting_DeleteMemberMultiMediaMeetingCallBack(const QVResultDictionary& result);
  void onMeeting_InviteJoinMultiMediaMeetingCallBack(const QVResultDictionary& result);
  void onMeeting_CreateInterphoneMeetingCallBack(const QVResultDictionary& result);
  void onMeeting_ControlInterphoneMicCallBack(const QVResultDictionary& result);
  void onMeeting_PublishVideoCallBack(const QVResultDictionary& result);
  void onMeeting_RequestVideoCallBack(const QVResultDictionary& result);
  void onMeeting_CancelVideoCallBack(const QVResultDictionary& result);
  // Meeting notices (main thread): 303 and 603 end the running meeting first.
  void onMeeting_ReceiveInterphoneMessage(const std::shared_ptr<QVInterphoneMeetingMsg>& msg);
  void onMeeting_ReceiveMultiVoiceMessage(const std::shared_ptr<QVMultiVoiceMeetingMsg>& msg);
  void onMeeting_ReceiveMultiVideoMessage(const std::shared_ptr<QVMultiVideoMeetingMsg>& msg);

 private:
  // Sync (QVDevice+Sync.cpp), on the parse queue.
  // Sends the walk's next request, if any; true when there was none and a crossing ended,
  // whose give-up the delivery has passed since: the walk then plans again.
  bool sendNextSyncPage();
  // Asks again once `at` has come (the earliest of the wake-ups asked for counts).
  void wakeSyncAt(double at);
  // After a failed answer: nothing is asked for the next 2 s.
  void holdSyncAfterFailure();
  // A new session asks at once.
  void endSyncPause();
  // Takes what the sync's rule gave up: the delivery passes it (passGivenUp), and a stretch
  // crossed unasked is logged and makes the offline phase end with false. True when any was.
  bool takeSyncGivenUp();
  // Moves the delivery past the versions given up once nothing below them waits (the delivery
  // loop asks after each run).
  void passGivenUp();
  // The server's count started again at `first`: the delivery resumes below it, and an offline
  // phase waiting for a version of the old count ends.
  void restartCount(uint64_t first);
  // Whether the version store keeps `version` in order; a version beyond is logged as coming
  // from `where` and left out.
  static bool keptInOrder(uint64_t version, const char* where);
  // The newest version announced (by a notice or a login answer) that the store keeps in order:
  // the top of the order for one beyond it, whose versions above are logged and left out.
  static uint64_t newestKeptInOrder(uint64_t newest, const char* where);
  // What came while a login's answer was awaited. The answer counts the versions the server held
  // when it took the login, nothing pushed or announced after: those are asked after it as before
  // it. Open from a login sent (the app's, or the core's own relogin, which reports that it
  // connects) to the next report; parse queue only.
  struct LoginWait {
    bool open = false;
    std::string versionKey;    // of the identity logging in: another's login starts afresh
    uint64_t localAtOpen = 0;  // the local version then (or where a count restarted since began)
    uint64_t newest = 0;       // the newest version pushed or announced since, 0 for none
    // Those said to exist (pushed, or named by a notice), as many as the store keeps: they stay
    // so through an answer's clearing, which forgets the old count's.
    std::set<uint64_t> announced;
  };
  void openLoginWait(const std::string& key);
  void noteArrivedWhileLoginWaits(uint64_t version, bool saidToExist);
  // Records again, to be asked, the gaps up to the newest version the wait brought, above
  // `above` and the local version.
  void askWhatTheWaitBrought(const LoginWait& wait, uint64_t above);
  // The login answer's version bookkeeping: where the delivery resumes, what the app is told of
  // the messages waiting and which of them are fetched. `server` is the newest version the
  // answer `announced`, within the order the store keeps; `wait` what came while it was awaited.
  void startOfflinePhase(const foundation::Value& answer, uint64_t server, uint64_t announced, const LoginWait& wait);

  // The identity of a login the core took: account, version key, version store, local version
  // and the sync's request records. In the parse queue's turn, the main thread waiting for it.
  void takeIdentity(const std::string& account, const std::string& key);
  // The completion held for `clientNo`, calling one it replaces with 171141.
  void holdSessionCompletion(Completion& held, uint32_t& heldClientNo, Completion completion, uint32_t clientNo);
  // A completion whose request a later one replaced: called with 171141 on the main loop.
  void tellReplaced(Completion completion);

  // The delegate's path when it gives one, else the SDK bundle's file.
  static std::string soundPathOr(const std::optional<std::string>& path, std::string_view bundleFile);
  void finishMemberVideo(const QVResultDictionary& result, int kind);
  // Logs a failed start-up step and keeps the first failure.
  void checkStartupStep(const char* step, int code);
  void copyServerFileIfMissing(const std::string& copyPath, const char* bundleFile);
  int64_t networkTypeFromReachability() const;
  void reportNetworkType(int64_t networkType);

  // Made with the facade: core events may arrive from the core's start on.
  const std::shared_ptr<dispatch::Queue> parseQueue_;

  Completion loginBlock_;
  Completion logoutBlock_;
  // Main thread: the requests whose completions are held, and the last login the core took.
  uint32_t loginClientNo_ = 0;
  uint32_t logoutClientNo_ = 0;
  uint32_t lastLoginClientNo_ = 0;
  std::atomic<int64_t> curNetWorkType_{kQVNetworkNone};
  bool isSandbox_ = false;
  std::atomic<bool> isRegisted_{false};
  std::atomic<bool> isShutDown_{false};
  std::atomic<bool> isOpenLog_{false};
  std::atomic<bool> isAppBackgound_{false};
  QVError startupError_;

  mutable std::mutex delegateLock_;
  std::weak_ptr<QVDeviceDelegate> delegate_;

  std::shared_ptr<QVMessageManagerImplement> messageManagerImp_;
  std::shared_ptr<QVVoIPManagerImplement> VoIPManagerImp_;
  std::shared_ptr<QVMeetingManagerImplement> meetingManagerImp_;

  mutable std::mutex accountLock_;  // guards username_, versionKey_ and linkerid_
  std::string username_;
  std::string versionKey_;
  std::string linkerid_;
  std::atomic<uint64_t> offlineMsgVerEnd_{0};
  std::atomic<bool> isHaveHistory_{false};
  // Sync, parse queue only: the rule for what to ask, the page of the request in flight, the
  // wake-up for versions due again, and the end of the pause after a failed answer.
  QVSyncWalk syncWalk_;
  struct SyncPageOut {
    uint32_t clientNo = 0;
    uint64_t gapsGeneration = 0;  // of the gaps it was planned on: an answer counts only on them
    QVSyncWalk::Page page;
  };
  std::optional<SyncPageOut> syncPageOut_;
  struct SyncWake {
    bool pending = false;
    double at = 0;
    uint64_t generation = 0;  // of the latest wake-up: only it counts
  };
  SyncWake syncWake_;
  double syncHoldUntil_ = 0;
  // The highest version given up, of the gaps of that generation of the version store's.
  struct SyncGivenUp {
    uint64_t through = 0;
    uint64_t generation = 0;
  };
  SyncGivenUp syncGivenUp_;
  // Versions were given up unasked since the login: the offline phase ends with false.
  std::atomic<bool> syncCrossedUnasked_{false};
  // From a logout, or a login sent, to the answer of the next login: nothing is asked. The
  // logged-out link takes no more requests, and a plan on the gaps of the session before would
  // be left alone once the answer has counted them afresh. Set by login and logout, cleared by
  // the answer's work on the parse queue.
  std::atomic<bool> syncAwaitsLogin_{false};
  // The last message delivered, or where the delivery started (a login, a restarted count): the
  // sync asks every version near it (the local version also moves past versions given up).
  uint64_t syncLastMessage_ = 0;
  LoginWait loginWait_;  // parse queue only
  // Parse queue only: the login the core took last, until its report, and those it replaced
  // whose reports are still to come.
  uint32_t awaitedLogin_ = 0;
  std::set<uint32_t> replacedLogins_;
  std::string companyId_;
  std::string companyPwd_;

  std::shared_ptr<net::Reachability> networkReachablity_;
  std::shared_ptr<net::CallCenter> callcerter_;
  std::shared_ptr<net::TelephonyNetworkInfo> networkInfo_;

  mutable std::mutex lvsLock_;  // guards lvsIP_: written on a core thread, read on the parse queue
  std::string lvsIP_;

  std::shared_ptr<media::AudioPlayer> player_;  // the tone playing now, main thread

  foundation::Observation reachabilityObservation_;
  foundation::Observation sdkLogObservation_;
  foundation::Observation detailSdkLogObservation_;
  foundation::Observation backgroundObservation_;
  foundation::Observation foregroundObservation_;
  foundation::Observation flushOnBackgroundObservation_;
  foundation::Observation flushOnTerminateObservation_;
};
