#include "tests/servicecore/source/core_fixture.h"

#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sstream>

#include "platform/base/clock.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/QVprotobuf/login/MsgLite.pb.h"
#include "servicecore/source/servicecore.h"

// --- ServiceLog and the fakes ---------------------------------------------------------------

namespace {
std::mutex logLock;
std::vector<std::string> logEntries;
}  // namespace

void ServiceLog::add(std::string entry) {
  std::lock_guard guard(logLock);
  logEntries.push_back(std::move(entry));
}
std::vector<std::string> ServiceLog::entries() {
  std::lock_guard guard(logLock);
  return logEntries;
}
bool ServiceLog::contains(const std::string& entry) {
  std::lock_guard guard(logLock);
  return std::find(logEntries.begin(), logEntries.end(), entry) != logEntries.end();
}
void ServiceLog::clear() {
  std::lock_guard guard(logLock);
  logEntries.clear();
}

std::atomic<int> g_fakeThreadsRunning{0};

void IdleThread::start() {
  stopping_ = false;
  ++g_fakeThreadsRunning;
  thread_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return stopping_; });
    --g_fakeThreadsRunning;
  });
}

void IdleThread::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

std::vector<std::string> FakeCallControl::nextCallIds;

FakeCallControl::~FakeCallControl() {
  eventThread_.stop();
  ServiceLog::add("call:destroy");
}

int FakeCallControl::RunCallStateMachine() {
  ServiceLog::add("call:RunCallStateMachine");
  eventThread_.start();
  return 0;
}

int FakeCallControl::setMediaTrace(bool on, const char* file, QVTraceLineCallback callback) {
  ServiceLog::add(std::string("call:setMediaTrace(") + (on ? "1," : "0,") +
                  (file ? file : "null") + (callback ? ",callback)" : ",null)"));
  return 0;
}

void FakeCallControl::setNetworkType(int32_t type) {
  ServiceLog::add("call:setNetworkType(" + std::to_string(type) + ")");
}

void FakeCallControl::setLocalIP(const char* ip) {
  ServiceLog::add(std::string("call:setLocalIP(") + (ip ? ip : "null") + ")");
}

std::string FakeCallControl::GenerateCallID() {
  if (!nextCallIds.empty()) {
    std::string id = nextCallIds.front();
    nextCallIds.erase(nextCallIds.begin());
    return id;
  }
  return "QV" + std::to_string(++generated_) + "@";
}

int FakeCallControl::makeCall(const char* callId, int32_t callType, const char* called) {
  ServiceLog::add(std::string("call:makeCall(") + callId + "," + std::to_string(callType) + "," +
                  (called ? called : "null") + ")");
  return kResult;
}

int FakeCallControl::acceptCall(const char* callId, int32_t type) {
  ServiceLog::add(std::string("call:acceptCall(") + (callId ? callId : "null") + "," +
                  std::to_string(type) + ")");
  return kResult;
}

int FakeCallControl::alertingCall(const char* callId) {
  ServiceLog::add(std::string("call:alertingCall(") + (callId ? callId : "null") + ")");
  return kResult;
}

int FakeCallControl::releaseCall(const char* callId, int32_t reason) {
  ServiceLog::add(std::string("call:releaseCall(") + (callId ? callId : "null") + "," +
                  std::to_string(reason) + ")");
  return kResult;
}

void FakeCallControl::PostCallEvent(const char* callId, int32_t messageId) {
  ServiceLog::add(std::string("call:PostCallEvent(") + callId + "," + std::to_string(messageId) + ")");
}

int FakeCallControl::TcpProtolBufEventReport(const uint8_t*, int32_t length) {
  ServiceLog::add("call:TcpProtolBufEventReport(" + std::to_string(length) + ")");
  return 0;
}

int FakeCallControl::record(const char* operation) {
  ServiceLog::add(std::string("call:") + operation);
  return kResult;
}

FakeFileClient::~FakeFileClient() {
  for (std::thread& job : jobs_) job.join();
  ServiceLog::add("file:destroy");
}

int FakeFileClient::SetFileServerAddr(const char* host, int32_t port) {
  ServiceLog::add(std::string("file:SetFileServerAddr(") + host + "," + std::to_string(port) + ")");
  return 0;
}

void FakeFileClient::SetLoadBalancerAddr(const char* host, int32_t port) {
  ServiceLog::add(std::string("file:SetLoadBalancerAddr(") + host + "," + std::to_string(port) +
                  ")");
}

int FakeFileClient::Stop() {
  ServiceLog::add("file:Stop");
  return 0;
}

int FakeFileClient::AsynUploadUserDeviceDetail(uint32_t* clientNo, const char* companyId,
                                               const char* companyPwd, const char*, const char*,
                                               const char*, const char*, const char*,
                                               int32_t latitude, int32_t longitude) {
  ServiceLog::add(std::string("file:AsynUploadUserDeviceDetail(") + companyId + "," + companyPwd +
                  "," + std::to_string(latitude) + "," + std::to_string(longitude) + ")");
  if (*clientNo == 0) *clientNo = 1;
  const uint32_t number = *clientNo;
  QVCore* core = &core_;
  ++g_fakeThreadsRunning;
  jobs_.emplace_back([core, number] {
    core->m_callbacks.deviceDetailDone(core, number, 200);
    --g_fakeThreadsRunning;
  });
  return 0;
}

int FakeFileClient::AsynDownloadServerAddrFile(uint32_t* clientNo, const char* url,
                                               const char* companyPwd, const char* companyId,
                                               const char* localPath, uint32_t offset,
                                               uint32_t version, int32_t type, int32_t extra) {
  ServiceLog::add(std::string("file:AsynDownloadServerAddrFile(") + (url ? url : "null") + "," +
                  companyPwd + "," + companyId + "," + localPath + "," + std::to_string(offset) +
                  "," + std::to_string(version) + "," + std::to_string(type) + "," +
                  std::to_string(extra) + ")");
  if (downloadResult != 0) return downloadResult;
  if (*clientNo == 0) *clientNo = ++lastDownloadJob_;
  return 0;
}

int FakeTransport::init(const QVTransportOps& given) {
  ServiceLog::add("transport:init");
  ops = given;
  receiveThread_.start();
  return 0;
}

void FakeTransport::quit() {
  ServiceLog::add("transport:quit");
  receiveThread_.stop();
}

void FakeTransport::setKeepaliveInterval(int32_t ms) {
  keepAliveIntervalMs = ms;
  ServiceLog::add("transport:keepalive(" + std::to_string(ms) + ")");
}

void FakeTransport::setConnectTimeout(int32_t ms) {
  ServiceLog::add("transport:connectTimeout(" + std::to_string(ms) + ")");
}

int FakeTransport::sendMessage(const uint8_t* frame, int32_t length, const char* host, int32_t port,
                               int32_t linkMode) {
  MsgLiteInner envelope;
  ProtoFrameBuffer::decodeMessage(&envelope, frame, length);
  std::lock_guard guard(sendLock_);
  sent_.push_back({envelope.type(), envelope.clientno(), linkMode, host, port});
  if (scripted_.empty()) return otherwise_;
  const int result = scripted_.front();
  scripted_.erase(scripted_.begin());
  return result;
}

void FakeTransport::closeAll() { ServiceLog::add("transport:closeAll"); }

int FakeTransport::closeConnection(const char* host, int32_t port) {
  ServiceLog::add("transport:closeConnection(" + std::string(host ? host : "") + ":" +
                  std::to_string(port) + ")");
  return 0;
}

int32_t FakeTransport::keepAlive(int32_t force) {
  if (force == 0) ServiceLog::add("transport:keepAlive(0)");
  return 60;
}

void FakeTransport::scriptSends(std::vector<int> results, int otherwise) {
  std::lock_guard guard(sendLock_);
  scripted_ = std::move(results);
  otherwise_ = otherwise;
}

std::vector<FakeTransport::Sent> FakeTransport::sent() {
  std::lock_guard guard(sendLock_);
  return sent_;
}

// --- ClientRecorder -------------------------------------------------------------------------

namespace {

std::mutex recorderLock;
std::vector<std::string> recorded;

std::string describe(uint32_t value) { return std::to_string(value); }
std::string describe(int32_t value) { return std::to_string(value); }
std::string describe(uint64_t value) { return std::to_string(value); }
std::string describe(int64_t value) { return std::to_string(value); }
std::string describe(bool value) { return value ? "true" : "false"; }
std::string describe(const char* text) {
  return text ? "\"" + std::string(text) + "\"" : std::string("null");
}
std::string describe(uint64_t* version) {
  *version = ClientRecorder::kClientMessageVersion;
  return "version*";
}

template <int Slot, typename... Args>
void recordCall(Args... args) {
  std::string call = std::to_string(Slot) + "(";
  const char* separator = "";
  ((call += separator, call += describe(args), separator = ","), ...);
  ClientRecorder::add(call + ")");
}

template <int Slot, typename... Args>
void bindSlot(void (*&slot)(Args...)) {
  slot = &recordCall<Slot, Args...>;
}

}  // namespace

// The slot number is checked against the member's position, so the table below is also a check
// of the header's layout.
#define BIND(slot, member)                                                                   \
  static_assert(offsetof(KRTClientCallbacks, member) == ((slot)-1) * sizeof(void (*)()));   \
  bindSlot<slot>(t.member)

KRTClientCallbacks ClientRecorder::table() {
  KRTClientCallbacks t{};
  BIND(1, onTraceText);
  BIND(2, onConnect);
  BIND(3, onLogOut);
  BIND(4, onReportDevice);
  BIND(5, onAnswerType12);
  BIND(6, onReceivePresence);
  BIND(7, onSetPersonInfo);
  BIND(8, onGetPersonInfo);
  BIND(9, onGetUserState);
  BIND(10, onGetOnlineMultiDevice);
  BIND(11, onReceiveMultiDeviceState);
  BIND(12, onSendMessage);
  BIND(13, onReceiveMessage);
  BIND(14, onReceiveMessageVersion);
  BIND(15, onGetMessageVersion);
  BIND(16, onSyncMessage);
  BIND(17, onUploadFile);
  BIND(18, onUploadLogFile);
  BIND(19, onDownloadFile);
  BIND(20, onDownloadServerAddrFile);
  BIND(21, onFileTransferProgress);
  BIND(22, onReceiveServerEnableTrace);
  BIND(23, onLvsAddress);
  BIND(24, onFileServerAddress);
  BIND(25, onDeleteReadMessage);
  BIND(26, onCreateGroup);
  BIND(27, onDismissGroup);
  BIND(28, onQuitGroup);
  BIND(29, onJoinGroup);
  BIND(30, onReplyRequestJoinGroup);
  BIND(31, onInviteJoinGroup);
  BIND(32, onReplyInviteJoinGroup);
  BIND(33, onQueryOwnGroup);
  BIND(34, onQueryGroupDetail);
  BIND(35, onModifyGroup);
  BIND(36, onSearchPublicGroup);
  BIND(37, onQueryGroupMember);
  BIND(38, onDeleteGroupMember);
  BIND(39, onQueryGroupMemberCard);
  BIND(40, onModifyGroupMemberCard);
  BIND(41, onForbidMemberSpeakGroup);
  BIND(42, onSetGroupMessageRule);
  BIND(43, onSetGroupMemberRole);
  BIND(44, onSendMcmMessage);
  BIND(45, onReceiveMcmMessage);
  BIND(46, onReceiveMcmCmdMessage);
  BIND(47, onQueryOfflineCall);
  BIND(48, onMakeCallBack);
  BIND(49, onIncomingCallReceived);
  BIND(50, onCallProceeding);
  BIND(51, onCallAlerting);
  BIND(52, onCallAnswered);
  BIND(53, onCallReleased);
  BIND(54, call_dtmfReceived);
  BIND(55, onSwitchCallMediaTypeRequest);
  BIND(56, onSwitchCallMediaTypeResponse);
  BIND(57, onRemoteVideoRatio);
  BIND(58, onRequestConferenceMemberVideo);
  BIND(59, onCancelConferenceMemberVideo);
  BIND(60, onReceiveMultimediaMeetingMessage);
  BIND(61, onCreateMultimediaMeeting);
  BIND(62, onQueryMeetingMembers);
  BIND(63, onDismissMultiMediaMeeting);
  BIND(64, onQueryMultiMediaMeetings);
  BIND(65, onDeleteMemberMultiMediaMeeting);
  BIND(66, onInviteJoinMultiMediaMeeting);
  BIND(67, onCreateInterphoneMeeting);
  BIND(68, onControlInterphoneMic);
  BIND(69, onPublishVideo);
  BIND(70, onUnpublishVideo);
  BIND(71, unused71);
  return t;
}

#undef BIND

std::vector<std::string> ClientRecorder::calls() {
  std::lock_guard guard(recorderLock);
  return recorded;
}
std::vector<std::string> ClientRecorder::apiCalls() {
  std::vector<std::string> kept;
  for (std::string& call : calls()) {
    const bool traceLine = call.rfind("1(", 0) == 0;
    if (!traceLine || call.find("<KRTClient:") != std::string::npos) kept.push_back(std::move(call));
  }
  return kept;
}
void ClientRecorder::clear() {
  std::lock_guard guard(recorderLock);
  recorded.clear();
}
void ClientRecorder::add(std::string call) {
  std::lock_guard guard(recorderLock);
  recorded.push_back(std::move(call));
}

// --- CoreTest -------------------------------------------------------------------------------

void CoreTest::SetUp() {
  setenv("TZ", "UTC0", 1);
  tzset();
  KRTClient::resetProcessState();
  clock_ = std::make_shared<foundation::VirtualClock>(kStart);
  foundation::setClock(clock_);
  ServiceLog::clear();
  ClientRecorder::clear();
  FakeCallControl::nextCallIds.clear();
  qvcore_set_services({
      [](QVCore& core) { return std::make_unique<FakeCallControl>(core); },
      [](QVCore& core) { return std::make_unique<FakeFileClient>(core); },
  });
  qvcore_set_transport(&transport_);
}

void CoreTest::TearDown() {
  KRTClient::resetProcessState();
  EXPECT_EQ(g_fakeThreadsRunning.load(), 0) << "a service thread outlived the core";
  clock_->shutdown();
  foundation::setClock(nullptr);
}

void CoreTest::initializeCore() {
  const KRTClientCallbacks table = ClientRecorder::table();
  ASSERT_EQ(KRTClient::initialize(&table), 0);
}

bool eventually(const std::function<bool()>& predicate) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
