#include "servicecore/source/KRTClient.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "servicecore/source/QVVoiceClipEncoder.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/servicecore_trace.h"
#include "tests/servicecore/source/core_fixture.h"

namespace {

using namespace KRTClient;

class ClientApiTest : public CoreTest {};

constexpr uint32_t kUntouched = 0xC0FFEE;

struct Request {
  const char* name;
  std::function<int(uint32_t*)> call;
};

// Every request function of the client API, called with plausible arguments.
std::vector<Request> everyRequest() {
  static const char* const kAccounts[] = {"alice", "bob"};
  return {
      {"login", [](uint32_t* n) { return login(n, "u", "t", "app", 1, "imei", 1, 0, 1, "ts"); }},
      {"logout", [](uint32_t* n) { return logout(n); }},
      {"uploadUserDeviceDetail",
       [](uint32_t* n) {
         return uploadUserDeviceDetail(n, "corp", "pwd", "dev", "mac", "imsi", "tel", "tok", 1, 2);
       }},
      {"reportDeviceToken", [](uint32_t* n) { return reportDeviceToken(n, "token"); }},
      {"setPersonInfo", [](uint32_t* n) { return setPersonInfo(n, "nick", 1, "2000-01-01", "s"); }},
      {"getPersonInfo", [](uint32_t* n) { return getPersonInfo(n, "alice"); }},
      {"getUserState", [](uint32_t* n) { return getUserState(n, kAccounts, 2); }},
      {"getOnlineMultiDevice", [](uint32_t* n) { return getOnlineMultiDevice(n); }},
      {"makeCallback", [](uint32_t* n) { return makeCallback(n, "a", "b", "1", "2", 0, 0); }},
      {"queryOfflineCall", [](uint32_t* n) { return queryOfflineCall(n, "call"); }},
      {"sendTextMessage", [](uint32_t* n) { return sendTextMessage(n, 1, "bob", "hi", "ud"); }},
      {"sendMcmMessage",
       [](uint32_t* n) { return sendMcmMessage(n, 3, "acc", "c", "ud", "{}", "{}", "x"); }},
      {"syncMessage", [](uint32_t* n) { return syncMessage(n, "1-2"); }},
      {"deleteReadMessage", [](uint32_t* n) { return deleteReadMessage(n, "m1"); }},
      {"uploadFile",
       [](uint32_t* n) {
         return uploadFile(n, nullptr, "id", "corp", "pwd", "/tmp/f", "bob", "ud", 6, 0, 1, "l",
                           "", 0, false);
       }},
      {"downloadFile", [](uint32_t* n) { return downloadFile(n, "http://h/f", "u", "/tmp/f", 0, 6); }},
      {"createGroup",
       [](uint32_t* n) { return createGroup(n, "g", 1, "p", "c", 1, "d", 1, 0, "r", false); }},
      {"dismissGroup", [](uint32_t* n) { return dismissGroup(n, "g1"); }},
      {"quitGroup", [](uint32_t* n) { return quitGroup(n, "g1"); }},
      {"joinGroup", [](uint32_t* n) { return joinGroup(n, "g1", "please"); }},
      {"confirmJoinGroup", [](uint32_t* n) { return confirmJoinGroup(n, "g1", "bob", 1); }},
      {"inviteJoinGroup",
       [](uint32_t* n) { return inviteJoinGroup(n, "g1", "join", kAccounts, 2, 1); }},
      {"confirmInviteJoinGroup",
       [](uint32_t* n) { return confirmInviteJoinGroup(n, "g1", "alice", 1); }},
      {"queryOwnGroups", [](uint32_t* n) { return queryOwnGroups(n, "", 20, 0); }},
      {"getGroupDetail", [](uint32_t* n) { return getGroupDetail(n, "g1"); }},
      {"modifyGroup",
       [](uint32_t* n) { return modifyGroup(n, "g1", "g", 1, "p", "c", 1, "d", 1, "r"); }},
      {"searchPublicGroups", [](uint32_t* n) { return searchPublicGroups(n, 1, "key"); }},
      {"queryGroupMembers", [](uint32_t* n) { return queryGroupMembers(n, "g1", "", 20); }},
      {"deleteGroupMember", [](uint32_t* n) { return deleteGroupMember(n, "g1", "bob"); }},
      {"queryGroupMemberCard", [](uint32_t* n) { return queryGroupMemberCard(n, "g1", "bob"); }},
      {"modifyMemberCard",
       [](uint32_t* n) { return modifyMemberCard(n, "bob", "B", "1", "m", "r", "g1"); }},
      {"forbidMemberSpeak", [](uint32_t* n) { return forbidMemberSpeak(n, "g1", "bob", 1); }},
      {"setGroupMessageRule", [](uint32_t* n) { return setGroupMessageRule(n, "g1", 1, 2); }},
      {"setGroupMemberRole", [](uint32_t* n) { return setGroupMemberRole(n, "g1", "bob", 2); }},
      {"createMultimediaMeeting",
       [](uint32_t* n) {
         return createMultimediaMeeting(n, 1, "m", "pw", "k", 1, 1, true, false);
       }},
      {"queryMeetingMembers", [](uint32_t* n) { return queryMeetingMembers(n, 3, "m1"); }},
      {"dismissMultimediaMeeting", [](uint32_t* n) { return dismissMultimediaMeeting(n, 1, "m1"); }},
      {"queryMultimediaMeetings", [](uint32_t* n) { return queryMultimediaMeetings(n, 1, "k"); }},
      {"inviteJoinMultimediaMeeting",
       [](uint32_t* n) {
         return inviteJoinMultimediaMeeting(n, "m1", R"({"members":[{"useracc":"bob"}]})", true, true, nullptr);
       }},
      {"deleteMemberMultimediaMeeting",
       [](uint32_t* n) { return deleteMemberMultimediaMeeting(n, 1, "m1", "bob", true); }},
      {"createInterphoneMeeting", [](uint32_t* n) { return createInterphoneMeeting(n, kAccounts, 2); }},
      {"controlInterphoneMic", [](uint32_t* n) { return controlInterphoneMic(n, true, "i1"); }},
      {"publishVideo", [](uint32_t* n) { return publishVideo(n, "m1"); }},
      {"unpublishVideo", [](uint32_t* n) { return unpublishVideo(n, "m1"); }},
  };
}

TEST_F(ClientApiTest, EveryRequestWithoutACoreAnswers171003AndLeavesTheClientNumber) {
  for (const Request& request : everyRequest()) {
    SCOPED_TRACE(request.name);
    uint32_t clientNo = kUntouched;
    EXPECT_EQ(request.call(&clientNo), 171003);
    EXPECT_EQ(clientNo, kUntouched);
  }
  EXPECT_TRUE(ServiceLog::entries().empty()) << "no service was made or asked";
  EXPECT_TRUE(ClientRecorder::calls().empty());
  EXPECT_FALSE(linkEnabled) << "a refused login does not want the link";
}

TEST_F(ClientApiTest, EveryRequestWithACoreIsHandedOnWithANewNumber) {
  initializeCore();
  for (const Request& request : everyRequest()) {
    SCOPED_TRACE(request.name);
    // File jobs go to the file client, whose stand-in here has its own answers.
    if (std::string(request.name).find("File") != std::string::npos) continue;
    uint32_t clientNo = 0;
    EXPECT_EQ(request.call(&clientNo), 0);
    EXPECT_NE(clientNo, 0u);
  }
}

TEST_F(ClientApiTest, SettingsAndCallOperationsWithoutACoreAnswerTheirNeutralValues) {
  struct Case {
    const char* name;
    std::function<int()> call;
    int expected;
  };
  const char* callId = "untouched";
  char buffer[8] = "x";
  const std::vector<Case> cases = {
      {"unInitialize", [] { return unInitialize(); }, 171003},
      {"setServerArr", [] { return setServerArr("/tmp/a.xml", "5.2.0r", 0); }, 171003},
      {"setServiceAddr", [] { return setServiceAddr("v", "h", 1, "f", 2); }, 171003},
      {"setServerFileDns", [] { return setServerFileDns(true, "h", 1); }, 171003},
      {"setEncryptEnabled", [] { return setEncryptEnabled(true); }, 171003},
      {"encryptData", [&] { return encryptData(buffer, 8, "a", "k"); }, 171003},
      {"makeCall", [&] { return makeCall(&callId, 0, "bob"); }, 171003},
      {"acceptCall", [] { return acceptCall("c", 0); }, 171003},
      {"alertingCall", [] { return alertingCall("c"); }, 171003},
      {"releaseCall", [] { return releaseCall("c", 0); }, 171003},
      {"setVideoView", [] { return setVideoView(nullptr, nullptr); }, 171003},
      {"getCameraInfo", [] { return getCameraInfo(nullptr); }, 171003},
      {"selectCamera", [] { return selectCamera(0, 0, 15, 0, false); }, 171003},
      {"getRecordingStatus", [] { return int{getRecordingStatus()}; }, 1},
      {"setLoudSpeakerStatus", [] { return setLoudSpeakerStatus(true); }, 171003},
      {"getLoudSpeakerStatus", [] { return int{getLoudSpeakerStatus()}; }, 0},
      {"setMute", [] { return setMute(true); }, 171003},
      {"getMuteStatus", [] { return int{getMuteStatus()}; }, 0},
      {"setLocalCamera", [] { return setLocalCamera("c", true); }, 171003},
      {"setAudioConfigEnabled", [] { return setAudioConfigEnabled(0, true, 1); }, 171003},
      {"getAudioConfigEnabled", [] { return getAudioConfigEnabled(0, nullptr, nullptr); }, 171003},
      {"setCodecEnabled", [] { return setCodecEnabled(1, true); }, 171003},
      {"getCodecEnabled", [] { return int{getCodecEnabled(1)}; }, 0},
      {"setCodecNack", [] { return setCodecNack(true, true); }, 171003},
      {"getCallStatistics", [] { return getCallStatistics("c", false, nullptr); }, 171003},
      {"requestSwitchCallMediaType", [] { return requestSwitchCallMediaType("c", 1); }, 0},
      {"responseSwitchCallMediaType", [] { return responseSwitchCallMediaType("c", 1); }, 0},
      {"getNetworkStatistic",
       [] { return getNetworkStatistic("c", nullptr, nullptr, nullptr, nullptr, nullptr); }, 171003},
      {"setUserData", [] { return setUserData(2, "d"); }, 171003},
      {"getUserData", [&] { return getUserData(2, buffer, sizeof buffer); }, 171003},
      {"sendDTMF", [] { return sendDTMF("c", '1'); }, 171003},
      {"setVideoConferenceAddr", [] { return setVideoConferenceAddr("1.2.3.4"); }, 171003},
      {"setVideoConferenceLocalNamePrefix",
       [] { return setVideoConferenceLocalNamePrefix("p"); }, 171003},
      {"requestMemberVideo", [] { return requestMemberVideo("c", "p", "s", nullptr, 1); }, 171003},
      {"stopMemberVideo", [] { return stopMemberVideo("c", "p", "s"); }, 171003},
      {"releaseVideoConference", [] { return releaseVideoConference(); }, 171003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), c.expected);
  }
  EXPECT_EQ(getCurrentCall(), nullptr);
  setVideoBitRates(100);
  setAudioVadFlag(true);
  iphoneFrontToBack();
  EXPECT_STREQ(callId, "untouched");
  EXPECT_STREQ(buffer, "x");
  EXPECT_TRUE(ServiceLog::entries().empty());
}

TEST_F(ClientApiTest, InitializeRefusesANullTableAndASecondCore) {
  EXPECT_EQ(initialize(nullptr), 171002);
  EXPECT_EQ(core(), nullptr);
  EXPECT_TRUE(ServiceLog::entries().empty()) << "nothing was created";

  initializeCore();
  QVCore* first = core();
  ASSERT_NE(first, nullptr);
  const KRTClientCallbacks table = ClientRecorder::table();
  EXPECT_EQ(initialize(&table), 171000);
  EXPECT_EQ(initialize(nullptr), 171002);
  EXPECT_EQ(core(), first);
  EXPECT_EQ(qvcore_current(), first);
}

TEST_F(ClientApiTest, InitializeWithoutTheServicesAboveTheCoreMakesNoCore) {
  qvcore_set_services({});
  const KRTClientCallbacks table = ClientRecorder::table();
  EXPECT_EQ(initialize(&table), 171001);
  EXPECT_EQ(core(), nullptr);
  EXPECT_EQ(qvcore_current(), nullptr);
  EXPECT_EQ(qvcore_service_manage(), nullptr);
}

TEST_F(ClientApiTest, InitializeStartsTheServicesInOrder) {
  initializeCore();
  const std::vector<std::string> expected = {
      "transport:keepalive(60000)", "call:create", "call:setNetworkType(3)", "file:create",
      "transport:init", "transport:connectTimeout(10000)", "call:RunCallStateMachine",
  };
  EXPECT_EQ(ServiceLog::entries(), expected);
  EXPECT_EQ(transport_.ops.readMessage, qvcore_transport_ops().readMessage);
  EXPECT_NE(transport_.ops.connectError, nullptr);
  EXPECT_NE(transport_.ops.print, nullptr);
  EXPECT_NE(transport_.ops.keepAliveRelogin, nullptr);
  EXPECT_NE(transport_.ops.connectOk, nullptr);
  EXPECT_EQ(g_fakeThreadsRunning.load(), 2) << "the call event thread and the receive thread";
}

TEST_F(ClientApiTest, UnInitializeStopsEveryServiceAndJoinsItsThreads) {
  initializeCore();
  uint32_t clientNo = 0;
  ASSERT_EQ(uploadUserDeviceDetail(&clientNo, "corp", "pwd", "d", "m", "i", "t", "k", 1, 2), 0);
  ServiceLog::clear();

  EXPECT_EQ(unInitialize(), 0);
  EXPECT_EQ(g_fakeThreadsRunning.load(), 0);
  const std::vector<std::string> expected = {
      "transport:quit", "file:Stop", "call:destroy", "file:destroy",
  };
  EXPECT_EQ(ServiceLog::entries(), expected) << "no logout: the link was never wanted";
  EXPECT_EQ(core(), nullptr);
  EXPECT_EQ(qvcore_current(), nullptr);
  EXPECT_EQ(qvcore_service_manage(), nullptr);
  EXPECT_EQ(unInitialize(), 171003);

  initializeCore();
  EXPECT_NE(core(), nullptr) << "a later initialize makes a new core";
}

TEST_F(ClientApiTest, UnInitializeWhileLoggedInLogsOutAndGivesItThreeHundredMilliseconds) {
  initializeCore();
  uint32_t clientNo = 0;
  login(&clientNo, "u", "t", "app", 1, "imei", 1, 0, 1, "ts");
  ASSERT_TRUE(linkEnabled);

  std::atomic<bool> done{false};
  std::thread release([&] {
    unInitialize();
    done = true;
  });
  ASSERT_TRUE(eventually([&] {
    clock_->advance(0.01);
    return done.load();
  }));
  release.join();
  EXPECT_GE(clock_->now() - kStart, 0.3 - 1e-6);
  EXPECT_TRUE(ServiceLog::contains("call:ReleaseAllCalls"));
  EXPECT_FALSE(linkEnabled);
}

TEST_F(ClientApiTest, CallOperationsReachTheCallStateMachine) {
  initializeCore();
  ServiceLog::clear();
  EXPECT_EQ(setMute(true), FakeCallControl::kResult);
  EXPECT_EQ(getCallStatistics("c1", true, nullptr), FakeCallControl::kResult);
  EXPECT_EQ(requestSwitchCallMediaType("c1", 1), FakeCallControl::kResult);
  EXPECT_STREQ(getCurrentCall(), "current-call");
  EXPECT_FALSE(getRecordingStatus());
  EXPECT_TRUE(getMuteStatus());
  EXPECT_EQ(acceptCall("c1", 1), 0) << "answers 0 whatever the machine says";
  EXPECT_EQ(alertingCall("c1"), 0);
  EXPECT_EQ(releaseCall("c1", 175603), 0);
  const std::vector<std::string> expected = {
      "call:setMute", "call:getCallStatistics", "call:requestSwitchCallMediaType",
      "call:acceptCall(c1,1)", "call:alertingCall(c1)", "call:releaseCall(c1,175603)",
  };
  EXPECT_EQ(ServiceLog::entries(), expected);
}

TEST_F(ClientApiTest, MakeCallHandsOutOneBufferHoldingTheNewestCallId) {
  initializeCore();
  const std::string longId(80, 'x');
  FakeCallControl::nextCallIds = {"QV1@10.0.0.1", longId};
  const char* first = nullptr;
  const char* second = nullptr;
  ASSERT_EQ(makeCall(&first, 1, "bob"), 0);
  EXPECT_STREQ(first, "QV1@10.0.0.1");
  EXPECT_TRUE(ServiceLog::contains("call:makeCall(QV1@10.0.0.1,1,bob)"));
  ASSERT_EQ(makeCall(&second, 0, "carol"), 0);
  EXPECT_EQ(first, second);
  EXPECT_EQ(std::string(second), std::string(64, 'x')) << "kept to 64 characters, terminated";
}

TEST_F(ClientApiTest, SetServiceAddrFeedsTheManagerTheFileClientAndTheAddressTable) {
  initializeCore();
  ASSERT_EQ(setServiceAddr("5.2.0r", "10.1.1.1", 8085, "10.2.2.2", 8090), 0);
  ASSERT_EQ(setServiceAddr("5.2.0r", "10.1.1.1", 8085, "10.2.2.2", 8090), 0);
  QVCore* current = core();
  EXPECT_EQ(current->m_serviceManage->connectorHost(), "10.1.1.1");
  EXPECT_EQ(current->m_serviceManage->connectorPort(), 8085);
  EXPECT_EQ(current->m_serviceManage->versionText(), "5.2.0r");
  EXPECT_TRUE(ServiceLog::contains("file:SetFileServerAddr(10.2.2.2,8090)"));
  ASSERT_EQ(current->m_ServiceCoreProxyAddrMap.size(), 2u) << "the second call replaced both";
  EXPECT_EQ(current->m_ServiceCoreProxyAddrMap.at("10.1.1.1:8085").type, kProxyConnector);
  EXPECT_EQ(current->m_ServiceCoreProxyAddrMap.at("10.2.2.2:8090").type, kProxyFileServer);
  EXPECT_STREQ(current->m_ServiceCoreProxyAddrMap.at("10.2.2.2:8090").host, "10.2.2.2");
}

TEST_F(ClientApiTest, SetServiceAddrKeepsTwoAddressesWhoseTextsRunTogetherAlike) {
  initializeCore();
  // "10.0.0.1" and 18085, "10.0.0.11" and 8085: without a separator both would be one key.
  ASSERT_EQ(setServiceAddr("5.2.0r", "10.0.0.1", 18085, "10.0.0.11", 8085), 0);
  const auto& table = core()->m_ServiceCoreProxyAddrMap;
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table.at("10.0.0.1:18085").type, kProxyConnector);
  EXPECT_EQ(table.at("10.0.0.11:8085").type, kProxyFileServer);
}

TEST_F(ClientApiTest, DeviceDetailUploadKeepsThePositionAndAnswersFromItsJobThread) {
  initializeCore();
  uint32_t clientNo = 0;
  ASSERT_EQ(uploadUserDeviceDetail(&clientNo, "corp", "pwd", "d", "m", "i", "t", "k", 31250,
                                   -121500),
            0);
  EXPECT_EQ(clientNo, 1u);
  EXPECT_FLOAT_EQ(g_latitude, 31.25f);
  EXPECT_FLOAT_EQ(g_longitude, -121.5f);
  EXPECT_TRUE(ServiceLog::contains("file:AsynUploadUserDeviceDetail(corp,pwd,d,k,31250,-121500)"));
  ASSERT_TRUE(eventually([] { return !ClientRecorder::calls().empty(); }));
  EXPECT_EQ(ClientRecorder::calls(), std::vector<std::string>{"4(1,200)"});
}

TEST_F(ClientApiTest, NetworkReportsWithoutACoreAreKeptForTheNextCore) {
  setNetworkType(1, 7, "192.168.1.5", "home", false);
  EXPECT_EQ(g_NetworkType, 1);
  EXPECT_EQ(g_NetSubType, 7);
  EXPECT_EQ(g_NetIP, "192.168.1.5");
  EXPECT_EQ(qvcore_net_id(), "home");
  setNetworkType(2, 0, "", nullptr, false);
  EXPECT_EQ(g_NetworkType, 2);
  EXPECT_EQ(g_NetIP, "192.168.1.5") << "empty texts keep the last report";
  EXPECT_EQ(qvcore_net_id(), "home");

  initializeCore();
  EXPECT_TRUE(ServiceLog::contains("call:setNetworkType(2)"));
}

TEST_F(ClientApiTest, NetworkTypeNamesInTheTrace) {
  const KRTClientCallbacks table = ClientRecorder::table();
  initialize(&table);
  setTraceFlag(true, nullptr, 0, nullptr, nullptr, 0, 0);
  ClientRecorder::clear();
  setNetworkType(7, 0, nullptr, nullptr, true);
  setNetworkType(5, 0, "10.0.0.2", "office", false);
  const auto calls = ClientRecorder::apiCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE(calls[0].find("setNetworkType (networktype=unkonw,forceReconnect=1)"), std::string::npos);
  EXPECT_NE(calls[1].find("setNetworkType (networktype=LAN,ip=10.0.0.2,netId=office,forceReconnect=0)"),
            std::string::npos);
}

TEST_F(ClientApiTest, PrivateCloudNeedsBothTextsAndNeverTracesThePassword) {
  const KRTClientCallbacks table = ClientRecorder::table();
  initialize(&table);
  setTraceFlag(true, nullptr, 0, nullptr, nullptr, 0, 0);
  EXPECT_EQ(qvcore_company_account().id, "marisovela");
  EXPECT_EQ(qvcore_company_account().password, "kvm480");
  ClientRecorder::clear();

  setPrivateCloud("acme", nullptr);
  setPrivateCloud(nullptr, "secret");
  EXPECT_TRUE(ClientRecorder::apiCalls().empty());
  EXPECT_EQ(qvcore_company_account().id, "marisovela");

  setPrivateCloud("acme", "s3cret-pass");
  EXPECT_EQ(qvcore_company_account().id, "acme");
  EXPECT_EQ(qvcore_company_account().password, "s3cret-pass");
  const auto calls = ClientRecorder::apiCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].find("setPrivateCloud companyID=acme, companyPwd="), std::string::npos);
  EXPECT_EQ(calls[0].find("s3cret-pass"), std::string::npos);
}

TEST_F(ClientApiTest, TraceSwitchTurnsTheMediaTraceOnAndOff) {
  setTraceFlag(true, "/tmp/velqo-logs/sdk.log", 3, nullptr, nullptr, 1, 0);
  initializeCore();
  EXPECT_TRUE(ServiceLog::contains("call:setMediaTrace(1,/tmp/velqo-logs/qvmediaConsole.log,callback)"))
      << "on at initialize when tracing is already on";
  ServiceLog::clear();
  setTraceFlag(false, nullptr, 0, nullptr, nullptr, 0, 0);
  EXPECT_EQ(ServiceLog::entries(), std::vector<std::string>{"call:setMediaTrace(0,null,null)"});
}

TEST_F(ClientApiTest, VersionTextIsReadyBeforeInitialize) {
  EXPECT_STREQ(getVersion(), "5.2.2.9#iOS#arm#voice=true#video=true#Mar 15 2016 15:03:43");
  EXPECT_TRUE(isVoipSupported());
}

TEST_F(ClientApiTest, VoiceClipEncoderIsReachedWithoutACore) {
  EXPECT_EQ(amrEncoderInit(), -1) << "no encoder registered";
  EXPECT_EQ(amrEncode(nullptr, 160, nullptr, 0), -1);
  static QVVoiceClipEncoder encoder{
      [] { return 0; },
      [] { return 0; },
      [](int32_t dtx) { return dtx + 10; },
      [](const int16_t*, int16_t samples, uint8_t*, int16_t mode) { return samples + mode; },
  };
  qvcore_set_voice_clip_encoder(&encoder);
  EXPECT_EQ(amrEncoderInit(), 0);
  EXPECT_EQ(amrEncoderReset(1), 11);
  EXPECT_EQ(amrEncode(nullptr, 160, nullptr, 7), 167);
  EXPECT_EQ(amrEncoderExit(), 0);
}

TEST_F(ClientApiTest, ResetPutsTheProcessBackToItsStartState) {
  initializeCore();
  uint32_t clientNo = 0;
  login(&clientNo, "u", "t", "app", 1, "imei", 1, 0, 1, "ts");
  setNetworkType(1, 0, "1.2.3.4", "n", false);
  setPrivateCloud("acme", "pw");
  setTraceFlag(true, nullptr, 0, nullptr, nullptr, 0, 0);

  resetProcessState();
  EXPECT_EQ(core(), nullptr);
  EXPECT_EQ(g_fakeThreadsRunning.load(), 0);
  EXPECT_FALSE(linkEnabled);
  EXPECT_EQ(g_NetworkType, 3);
  EXPECT_EQ(g_NetIP, "");
  EXPECT_EQ(qvcore_company_account().password, "kvm480");
  EXPECT_FALSE(qv_trace_enabled());
  const KRTClientCallbacks table = ClientRecorder::table();
  EXPECT_EQ(initialize(&table), 171001) << "the registered services are forgotten too";
}

}  // namespace
