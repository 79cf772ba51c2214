#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "servicecore/source/KRTClient.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_globals.h"
#include "tests/servicecore/source/core_fixture.h"

namespace {

class CallbackTableTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    initializeCore();
    core_ = KRTClient::core();
    linkEnabled = true;  // login states pass through unchanged
    ClientRecorder::clear();
    ServiceLog::clear();
  }

  QVCore* core_ = nullptr;
};

struct SlotCase {
  int coreSlot;
  std::function<void(QVCore*, const QVCoreCallbacks&)> fire;
  std::vector<std::string> clientCalls;
};

// Core slot k fired with distinct values, and what the client's table receives.
std::vector<SlotCase> slotCases() {
  using C = const QVCoreCallbacks&;
  return {
      {0, [](QVCore* c, C t) { t.linkNotice(c, 1, 60000); }, {}},
      {1, [](QVCore* c, C t) { t.onConnect(c, 11, 200, 2, "{\"a\":1}"); }, {"2(11,200,\"{\"a\":1}\")"}},
      {2, [](QVCore* c, C t) { t.onLogOut(c, 12, 200); }, {"3(12,200)"}},
      {3, [](QVCore* c, C t) { t.onSetPersonInfo(c, 13, 200, 7777); }, {"7(13,200,7777)"}},
      {4, [](QVCore* c, C t) { t.onGetPersonInfo(c, 14, 200, nullptr); }, {"8(14,200,\"\")"}},
      {5, [](QVCore* c, C t) { t.onGetUserState(c, 15, 200, "u"); }, {"9(15,200,\"u\")"}},
      {6, [](QVCore* c, C t) { t.onGetOnlineMultiDevice(c, 16, 200, nullptr); }, {"10(16,200,\"\")"}},
      {7, [](QVCore* c, C t) { t.onAnswerType12(c, 17, 200); }, {"5(17,200)"}},
      {8, [](QVCore* c, C t) { t.deviceDetailDone(c, 18, 0); }, {"4(18,0)"}},
      {9, [](QVCore* c, C t) { t.onSyncMessage(c, 19, 200, "s", 12); }, {"15(version*)", "16(19,200,\"s\")"}},
      {10, [](QVCore* c, C t) { t.onSendMessage(c, 20, 200); }, {"12(20,200)"}},
      {11, [](QVCore* c, C t) { t.onSendMcmMessage(c, 21, 200, nullptr); }, {"44(21,200,\"\")"}},
      {12, [](QVCore* c, C t) { t.onCreateGroup(c, 22, 200, nullptr); }, {"26(22,200,\"\")"}},
      {13, [](QVCore* c, C t) { t.onDismissGroup(c, 23, 200); }, {"27(23,200)"}},
      {14, [](QVCore* c, C t) { t.onQuitGroup(c, 24, 200); }, {"28(24,200)"}},
      {15, [](QVCore* c, C t) { t.onJoinGroup(c, 25, 200); }, {"29(25,200)"}},
      {16, [](QVCore* c, C t) { t.onReplyRequestJoinGroup(c, 26, 200); }, {"30(26,200)"}},
      {17, [](QVCore* c, C t) { t.onInviteJoinGroup(c, 27, 200); }, {"31(27,200)"}},
      {18, [](QVCore* c, C t) { t.onReplyInviteJoinGroup(c, 28, 200); }, {"32(28,200)"}},
      {19, [](QVCore* c, C t) { t.onQueryOwnGroup(c, 29, 200, "g"); }, {"33(29,200,\"g\")"}},
      {20, [](QVCore* c, C t) { t.onQueryGroupDetail(c, 30, 200, nullptr); }, {"34(30,200,\"\")"}},
      {21, [](QVCore* c, C t) { t.onModifyGroup(c, 31, 200); }, {"35(31,200)"}},
      {22, [](QVCore* c, C t) { t.unused22(c); }, {}},
      {23, [](QVCore* c, C t) { t.onSearchPublicGroup(c, 32, 200, "p"); }, {"36(32,200,\"p\")"}},
      {24, [](QVCore* c, C t) { t.onQueryGroupMember(c, 33, 200, "m"); }, {"37(33,200,\"m\")"}},
      {25, [](QVCore* c, C t) { t.onDeleteGroupMember(c, 34, 200); }, {"38(34,200)"}},
      {26, [](QVCore* c, C t) { t.onQueryGroupMemberCard(c, 35, 200, "c"); }, {"39(35,200,\"c\")"}},
      {27, [](QVCore* c, C t) { t.onModifyGroupMemberCard(c, 36, 200); }, {"40(36,200)"}},
      {28, [](QVCore* c, C t) { t.onForbidMemberSpeakGroup(c, 37, 200); }, {"41(37,200)"}},
      {29, [](QVCore* c, C t) { t.onSetGroupMessageRule(c, 38, 200); }, {"42(38,200)"}},
      {30, [](QVCore* c, C t) { t.onSetGroupMemberRole(c, 39, 200); }, {"43(39,200)"}},
      {31, [](QVCore* c, C t) { t.onMakeCallBack(c, 40, 200); }, {"48(40,200)"}},
      {32, [](QVCore* c, C t) { t.onReceiveMultimediaMeetingMessage(c, 9, nullptr); }, {"60(9,\"\")"}},
      {33, [](QVCore* c, C t) { t.onCreateMultimediaMeeting(c, 41, 200, "m1"); }, {"61(41,200,\"m1\")"}},
      {34, [](QVCore* c, C t) { t.unused34(c, 42, 200); }, {"71(42,200)"}},
      {35, [](QVCore* c, C t) { t.onQueryMeetingMembers(c, 43, 200, "a"); }, {"62(43,200,\"a\")"}},
      {36, [](QVCore* c, C t) { t.onQueryInterphoneMembers(c, 44, 200, nullptr); }, {"62(44,200,\"\")"}},
      {37, [](QVCore* c, C t) { t.onDismissMultiMediaMeeting(c, 45, 200); }, {"63(45,200)"}},
      {38, [](QVCore* c, C t) { t.onQueryMultiMediaMeetings(c, 46, 200, "l"); }, {"64(46,200,\"l\")"}},
      {39, [](QVCore* c, C t) { t.onInviteJoinMultiMediaMeeting(c, 47, 200); }, {"66(47,200)"}},
      {40, [](QVCore* c, C t) { t.onDeleteMemberMultiMediaMeeting(c, 48, 200); }, {"65(48,200)"}},
      {41, [](QVCore* c, C t) { t.onCreateInterphoneMeeting(c, 49, 200, nullptr); }, {"67(49,200,\"\")"}},
      {42, [](QVCore* c, C t) { t.onControlInterphoneMic(c, 50, 200, "bob"); }, {"68(50,200,\"bob\")"}},
      {43, [](QVCore* c, C t) { t.onPublishVideo(c, 51, 200); }, {"69(51,200)"}},
      {44, [](QVCore* c, C t) { t.onUnpublishVideo(c, 52, 200); }, {"70(52,200)"}},
      {45, [](QVCore* c, C t) { t.onDeleteReadMessage(c, 53, 200); }, {"25(53,200)"}},
      {46, [](QVCore* c, C t) { t.onQueryOfflineCall(c, 54, 200); }, {"47(54,200)"}},
      {47, [](QVCore* c, C t) { t.onReceiveMcmMessage(c, 5000000000ull, "x"); }, {"45(5000000000,\"x\")"}},
      {48, [](QVCore* c, C t) { t.onReceiveMcmCmdMessage(c, 98, nullptr); }, {"46(98,\"\")"}},
      {49, [](QVCore* c, C t) { t.onReceiveMessage(c, 101, "{}"); }, {"13(101,\"{}\")"}},
      {50, [](QVCore* c, C t) { t.onReceiveMessageVersion(c, 102); }, {"14(102)"}},
      {51, [](QVCore* c, C t) { t.onReceivePresence(c, nullptr); }, {"6(\"\")"}},
      {52, [](QVCore* c, C t) { t.onReceiveMultiDeviceState(c, "d"); }, {"11(\"d\")"}},
      {53,
       [](QVCore* c, C t) {
         uint64_t version = 0;
         t.onGetMessageVersion(c, &version);
         EXPECT_EQ(version, ClientRecorder::kClientMessageVersion);
       },
       {"15(version*)"}},
      {54, [](QVCore* c, C t) { t.uploadFileDone(c, 55, 0, 1024, nullptr); }, {"17(55,0,1024)"}},
      {55, [](QVCore* c, C t) { t.uploadLogDone(c, 56, 0); }, {"18(56,0)", "22(false,0,0,0)"}},
      {56, [](QVCore* c, C t) { t.downloadFileDone(c, 57, 171251, 10, nullptr); }, {"19(57,171251,10)"}},
      {57, [](QVCore* c, C t) { t.serverAddrFileDone(c, 58, 0, 300, nullptr); }, {"20(58,0,300)"}},
      {58, [](QVCore* c, C t) { t.fileTransferProgress(c, 59, 10, 100); }, {"21(59,10,100)"}},
      {59, [](QVCore* c, C t) { t.onReceiveServerEnableTrace(c, true, 3, 2, 1700000000); },
       {"22(true,3,2,1700000000)"}},
      {60, [](QVCore* c, C t) { t.lvsAddressChosen(c, "10.0.0.9", 80); }, {"23(\"10.0.0.9\",80)"}},
      {61, [](QVCore* c, C t) { t.fileServerAddressChosen(c, "10.0.0.8", 8090); },
       {"24(\"10.0.0.8\",8090)"}},
      {62, [](QVCore* c, C t) { t.netCheckDone(c, 60, 0, 20, 10, 30, nullptr, 0.5f); }, {}},
      {64, [](QVCore* c, C t) { t.onIncomingCallReceived(c, 1, "call1", nullptr); },
       {"49(1,\"call1\",\"\")"}},
      {65, [](QVCore* c, C t) { t.onCallProceeding(c, nullptr); }, {"50(\"\")"}},
      {66, [](QVCore* c, C t) { t.onCallAlerting(c, "call1"); }, {"51(\"call1\")"}},
      {67, [](QVCore* c, C t) { t.onCallAnswered(c, "call1"); }, {"52(\"call1\")"}},
      {68, [](QVCore* c, C t) { t.onCallReleased(c, "call1", 175603); }, {"53(\"call1\",175603)"}},
      {69, [](QVCore* c, C t) { t.call_dtmfReceived(c, "call1", '#'); }, {"54(\"call1\",35)"}},
      {70, [](QVCore* c, C t) { t.onSwitchCallMediaTypeRequest(c, "call1", 1); }, {"55(\"call1\",1)"}},
      {71, [](QVCore* c, C t) { t.onSwitchCallMediaTypeResponse(c, "call1", 0); }, {"56(\"call1\",0)"}},
      {72, [](QVCore* c, C t) { t.onRequestConferenceMemberVideo(c, "conf", nullptr, -1); },
       {"58(-1,\"conf\",\"\")"}},
      {73, [](QVCore* c, C t) { t.onCancelConferenceMemberVideo(c, nullptr, "bob", 0, 3); },
       {"59(0,\"\",\"bob\",3)"}},
      {74, [](QVCore* c, C t) { t.onRemoteVideoRatio(c, "call1", 640, 480, false, nullptr); },
       {"57(\"call1\",640,480,false,null)"}},
  };
}

TEST_F(CallbackTableTest, EveryCoreSlotReachesItsClientSlot) {
  const std::vector<SlotCase> cases = slotCases();
  ASSERT_EQ(cases.size(), 74u) << "every slot but the empty 63";
  for (const SlotCase& c : cases) {
    SCOPED_TRACE("core slot " + std::to_string(c.coreSlot));
    ClientRecorder::clear();
    core_->m_receivedSinceConfirm = 0;
    c.fire(core_, core_->m_callbacks);
    EXPECT_EQ(ClientRecorder::calls(), c.clientCalls);
  }
}

TEST_F(CallbackTableTest, SlotPositionsAndTheOneEmptySlot) {
  const auto slot = [this](std::size_t index) {
    void (*entries[kCoreCallbackSlots])();
    std::memcpy(entries, &core_->m_callbacks, sizeof entries);
    return entries[index];
  };
  for (std::size_t index = 0; index < kCoreCallbackSlots; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(slot(index) == nullptr, index == 63);
  }
  static_assert(offsetof(QVCoreCallbacks, onConnect) == 1 * sizeof(void (*)()));
  static_assert(offsetof(QVCoreCallbacks, unused22) == 22 * sizeof(void (*)()));
  static_assert(offsetof(QVCoreCallbacks, unused34) == 34 * sizeof(void (*)()));
  static_assert(offsetof(QVCoreCallbacks, onGetMessageVersion) == 53 * sizeof(void (*)()));
  static_assert(offsetof(QVCoreCallbacks, errorDescription) == 63 * sizeof(void (*)()));
  static_assert(offsetof(QVCoreCallbacks, onIncomingCallReceived) == 64 * sizeof(void (*)()));
  static_assert(offsetof(QVCoreCallbacks, onRemoteVideoRatio) == 74 * sizeof(void (*)()));
}

TEST_F(CallbackTableTest, FileAndAddressEventsDoTheirCoreWorkBeforeTheClient) {
  core_->m_callbacks.lvsAddressChosen(core_, "10.0.0.9", 80);
  core_->m_callbacks.fileServerAddressChosen(core_, "10.0.0.8", 8090);
  EXPECT_TRUE(ServiceLog::contains("file:SetLoadBalancerAddr(10.0.0.9,80)"));
  EXPECT_TRUE(ServiceLog::contains("file:SetFileServerAddr(10.0.0.8,8090)"));
}

TEST_F(CallbackTableTest, AClientSlotLeftNullMakesTheEventANoOp) {
  linkEnabled = false;  // no logout pause on the virtual clock
  ASSERT_EQ(KRTClient::unInitialize(), 0);
  KRTClientCallbacks table = ClientRecorder::table();
  table.onSendMessage = nullptr;
  table.onUploadLogFile = nullptr;
  ASSERT_EQ(KRTClient::initialize(&table), 0);
  QVCore* core = KRTClient::core();
  core->m_callbacks.onSendMessage(core, 1, 200);
  core->m_callbacks.uploadLogDone(core, 2, 0);
  EXPECT_EQ(ClientRecorder::calls(), std::vector<std::string>{"22(false,0,0,0)"})
      << "slot 55 still reports the trace state after its null first slot";
}

TEST_F(CallbackTableTest, ALoginStateWhileLoggedOutBecomes171004AndPausesTheLink) {
  linkEnabled = false;
  core_->m_authState = 2;
  core_->m_callbacks.onConnect(core_, 7, 200, 2, nullptr);
  EXPECT_EQ(ClientRecorder::calls(), std::vector<std::string>{"2(7,171004,\"\")"});
  EXPECT_EQ(core_->m_authState, 0);
  EXPECT_EQ(transport_.keepAliveIntervalMs, 86400000);
}

TEST_F(CallbackTableTest, TheLogoutAnswerEndsTheSelfKeptLogin) {
  g_bAuthState = true;
  core_->m_callbacks.onLogOut(core_, 3, 200);
  EXPECT_FALSE(g_bAuthState);
  EXPECT_EQ(ClientRecorder::calls(), std::vector<std::string>{"3(3,200)"});
}

TEST_F(CallbackTableTest, MessagesAreCountedTowardsTheVersionConfirmation) {
  for (int i = 0; i < 9; ++i) core_->m_callbacks.onReceiveMessage(core_, 100 + i, "{}");
  auto asksForVersion = [] {
    int asked = 0;
    for (const std::string& call : ClientRecorder::calls()) asked += call == "15(version*)";
    return asked;
  };
  EXPECT_EQ(asksForVersion(), 0) << "nine messages stay below the threshold of 10";
  EXPECT_EQ(core_->m_receivedSinceConfirm, 9);

  core_->m_callbacks.onReceiveMessageVersion(core_, 109);
  EXPECT_EQ(asksForVersion(), 1);
  EXPECT_EQ(core_->m_confirmVersion, ClientRecorder::kClientMessageVersion);
}

TEST_F(CallbackTableTest, OnlyASuccessfulSyncWithMessagesCounts) {
  core_->m_callbacks.onSyncMessage(core_, 1, 0, "{}", 12);
  core_->m_callbacks.onSyncMessage(core_, 2, 200, "{}", 0);
  EXPECT_EQ(core_->m_receivedSinceConfirm, 0);
  core_->m_callbacks.onSyncMessage(core_, 3, 200, "{}", 4);
  EXPECT_EQ(core_->m_receivedSinceConfirm, 4);
}

TEST_F(CallbackTableTest, CallEventsAreTracedWithNullTextsShownEmpty) {
  KRTClient::setTraceFlag(true, nullptr, 0, nullptr, nullptr, 0, 0);
  ClientRecorder::clear();
  core_->m_callbacks.onRemoteVideoRatio(core_, nullptr, 320, 240, true, nullptr);
  const auto calls = ClientRecorder::apiCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE(calls[0].find("onRemoteVideoRatio,CallidOrConferenceId=,width=320,height=240,"
                          "isVideoConference=1,member=\n"),
            std::string::npos);
  EXPECT_EQ(calls[1], "57(null,320,240,true,null)");
}

}  // namespace
