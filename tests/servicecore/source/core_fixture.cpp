/*
 * Turns the core's client callbacks into a list of text lines and builds the controlled
 * environment each core test runs in. ClientRecorder::table fills every slot with a function
 * generated for that slot number, which formats its arguments through describe and appends one
 * line to a shared, locked list. CoreTest resets the process state, then installs the clock, the
 * fakes and the transport before a test starts a core. Tests then poll the recorded lines with
 * eventually, as the core's threads add them at their own pace.
 */
#include "tests/servicecore/source/core_fixture.h"

#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sstream>

#include "platform/base/clock.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/servicecore.h"

// --- ClientRecorder -------------------------------------------------------------------------

namespace {

// Guards recorded, which is process-wide because the callbacks are plain function pointers with no
// object to write to. They can run on the core's threads while the test thread reads or clears the
// list.
std::mutex recorderLock;
std::vector<std::string> recorded;

std::string describe(uint32_t value) { return std::to_string(value); }
std::string describe(int32_t value) { return std::to_string(value); }
std::string describe(uint64_t value) { return std::to_string(value); }
std::string describe(int64_t value) { return std::to_string(value); }
std::string describe(bool value) { return value ? "true" : "false"; }
std::string describe(const char* text) {
  // The quotes keep a null pointer apart from a text that reads null, and an empty text from both.
  return text ? "\"" + std::string(text) + "\"" : std::string("null");
}
// A pointer argument is an output of the callback, so its value is supplied here and the line
// shows a fixed word instead of an address that would differ between runs.
std::string describe(uint64_t* version) {
  *version = ClientRecorder::kClientMessageVersion;
  return "version*";
}

template <int Slot, typename... Args>
void recordCall(Args... args) {
  // Slot is a template argument, so each instantiation knows its own number without any context.
  // Slot 18 called with 5 and 0 gives "18(5,0)": the separator starts empty and becomes a comma
  // after the first argument.
  std::string call = std::to_string(Slot) + "(";
  const char* separator = "";
  ((call += separator, call += describe(args), separator = ","), ...);
  ClientRecorder::add(call + ")");
}

// Args is deduced from the member's own type, so the recorder always has the exact signature of
// its slot. A parameter type without a fitting describe overload fails to compile.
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
  // calls() returns a copy, which is why its strings can be moved from without damaging the
  // recorded list.
  for (std::string& call : calls()) {
    // The prefix includes the parenthesis, so slots such as 18 are not taken for slot 1.
    const bool traceLine = call.rfind("1(", 0) == 0;
    if (!traceLine || call.find("<KRT") != std::string::npos) kept.push_back(std::move(call));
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
  // Makes the C library read the TZ value just set; local-time results depend on it.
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
  // Checked after the reset, which has to end the core and with it the service threads counted
  // here.
  EXPECT_EQ(g_fakeThreadsRunning.load(), 0) << "a service thread outlived the core";
  clock_->shutdown();
  foundation::setClock(nullptr);
}

void CoreTest::initializeCore() {
  const KRTClientCallbacks table = ClientRecorder::table();
  ASSERT_EQ(KRTClient::initialize(&table), 0);
}

bool eventually(const std::function<bool()>& predicate) {
  // Measured on the steady clock, not on clock_, so a predicate that advances virtual time cannot
  // use up its own deadline. The predicate is tried before the first sleep, so a condition that
  // already holds returns at once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
