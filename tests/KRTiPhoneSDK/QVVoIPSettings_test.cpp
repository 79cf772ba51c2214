/*
 * Checks how the call facade forwards settings and queries to the core and how it translates the
 * answers. Each test first writes the core's replies into the shared FakeCallControl::script, then
 * calls voip() and compares both the returned value and the calls recorded in callLog(). The log
 * keeps growing during a test, so expectations on its whole content hold only at the point where
 * they stand.
 */
#include <gtest/gtest.h>

#include "KRTiPhoneSDK/QVShareData.h"
#include "tests/KRTiPhoneSDK/call_fixture.h"
#include "tests/servicecore/fakes/fake_services.h"

namespace {

using CallSettings = CallTest;

TEST_F(CallSettings, SettingsPassThroughWithTheirArgumentsAndTheCoreAnswers) {
  const auto kResult = FakeCallControl::kResult;
  EXPECT_EQ(voip().setMute(true), kResult);
  EXPECT_TRUE(voip().getMuteStatus());
  EXPECT_TRUE(voip().getLoudsSpeakerStatus());
  EXPECT_EQ(voip().enableLoudsSpeaker(false), kResult);
  EXPECT_EQ(voip().selectCamera(1, 2, 15, 90), kResult);
  voip().setCodecEnabledWithCodec(8, false);
  EXPECT_TRUE(voip().getCondecEnabelWithCodec(4));
  voip().setUserAgent("velqo/1.0");
  EXPECT_EQ(voip().setAudioConfigEnabledWithType(2, true, 3), kResult);
  voip().setVideoBitRates(300);
  EXPECT_EQ(voip().setLocalCameraOfCallId("c1", true), kResult);
  EXPECT_EQ(voip().requestSwitchCallMediaType("c1", 1), kResult);
  EXPECT_EQ(voip().responseSwitchCallMediaType("c1", 0), kResult);
  EXPECT_EQ(voip().getCurrentCall(), "current-call");
  // The comparison is exact and ordered, so it also shows how arguments are rearranged:
  // selectCamera gains a fifth value 0, setUserAgent goes out as setUserData with type 1, and the
  // camera and media-type calls put the number before the call id. The mute, loudspeaker and
  // current-call reads leave no entry.
  const std::vector<std::string> expected = {
      "call:setMute(1)",
      "call:setLoudSpeakerStatus(0)",
      "call:selectCamera(1,2,15,90,0)",
      "call:setCodecEnabled(8,0)",
      "call:getCodecEnabled(4)",
      "call:setUserData(1,velqo/1.0)",
      "call:setAudioConfigEnabled(2,1,3)",
      "call:setVideoBitRates(300)",
      "call:setLocalCamera(1,c1)",
      "call:requestSwitchCallMediaType(1,c1)",
      "call:responseSwitchCallMediaType(0,c1)",
  };
  EXPECT_EQ(callLog(), expected);
  // An empty id from the core means no call and must come back as null, not as an empty string.
  FakeCallControl::script.currentCall = "";
  EXPECT_EQ(voip().getCurrentCall(), std::nullopt);
}

TEST_F(CallSettings, TheManagerSetsTheCallDefaultsAtStartUp) {
  // The log is cleared between shutdown and restart, so it holds only what the new facade's
  // start-up sends.
  shutDownFacade();
  ServiceLog::clear();
  facade();
  const auto log = callLog();
  for (const char* setting : {"call:setAudioVadFlag(1)", "call:setCodecNack(1,1)", "call:setAudioConfigEnabled(1,1,4)"}) {
    EXPECT_NE(std::find(log.begin(), log.end(), setting), log.end()) << setting;
  }
  // rfind with position 0 is a prefix test: a version starting with "iPod" gives 0, one without it
  // gives npos.
  const bool ipod = QVDevice::getDeviceVersion().rfind("iPod", 0) == 0;
  // Checked in both directions: codec 8 is switched off on an iPod and left alone on other
  // devices.
  EXPECT_EQ(std::find(log.begin(), log.end(), "call:setCodecEnabled(8,0)") != log.end(), ipod);
}

TEST_F(CallSettings, AViewRefusalIsMinusOne) {
  EXPECT_EQ(voip().setVideoView(nullptr, nullptr), -1);
  FakeCallControl::script.results["setVideoView"] = 0;
  EXPECT_EQ(voip().setVideoView(nullptr, nullptr), 0);
}

TEST_F(CallSettings, CamerasComeInTheCoreOrderAndNoneIsNull) {
  EXPECT_EQ(voip().getCameraInfo(), std::nullopt);
  // The second mode, 1280x720 at 15, is the one read back below through at(1).
  FakeCallControl::script.addCamera(0, "Back Camera", {{640, 480, 30}, {1280, 720, 15}});
  FakeCallControl::script.addCamera(1, "Front Camera", {});
  const auto cameras = voip().getCameraInfo();
  ASSERT_TRUE(cameras);
  ASSERT_EQ(cameras->size(), 2u);
  EXPECT_EQ((*cameras)[0].name, "Back Camera");
  ASSERT_TRUE((*cameras)[0].capabilityArray);
  ASSERT_EQ((*cameras)[0].capabilityArray->size(), 2u);
  EXPECT_EQ((*cameras)[0].capabilityArray->at(1).width, 1280);
  EXPECT_EQ((*cameras)[0].capabilityArray->at(1).maxfps, 15);
  EXPECT_EQ((*cameras)[1].index, 1);
  EXPECT_EQ((*cameras)[1].capabilityArray, std::nullopt) << "no capture mode: null, not empty";
}

TEST_F(CallSettings, StatisticsAskForTheRightStreamAndRefusalsAreNull) {
  EXPECT_EQ(voip().getCallStatisticsWithCallid("c1", 0), std::nullopt);
  EXPECT_EQ(voip().getCallStatisticsWithCallid("c1", 5), std::nullopt);
  EXPECT_EQ(callLog(),
            (std::vector<std::string>{"call:getCallStatistics(0,c1)", "call:getCallStatistics(1,c1)"}))
      << "any type but 0 is the video stream";

  FakeCallControl::script.results["getCallStatistics"] = 0;
  // A negative time must survive unchanged.
  FakeCallControl::script.statistics.rttMs = -3;
  // Above 2147483647, so a signed 32-bit step on the way would turn it into -294967296.
  FakeCallControl::script.statistics.packetsReceived = 4000000000u;
  const auto figures = voip().getCallStatisticsWithCallid("c1", 1);
  ASSERT_TRUE(figures);
  EXPECT_EQ(figures->rlRttMs, -3);
  EXPECT_EQ(figures->rlPacketsReceived, 4000000000u);

  FakeCallControl::script.results["getAudioConfigEnabled"] = 0;
  FakeCallControl::script.audioConfigEnabled = true;
  FakeCallControl::script.audioConfigMode = 4;
  const auto config = voip().getAudioConfigEnabelWithType(1);
  ASSERT_TRUE(config);
  EXPECT_TRUE(config->enable);
  EXPECT_EQ(config->audioMode, 4);
  // The type is the one asked for; the script supplies only the flag and the mode.
  EXPECT_EQ(config->audioType, 1u);
  // A non-zero result wins even though the scripted flag and mode are still set.
  FakeCallControl::script.results["getAudioConfigEnabled"] = 5;
  EXPECT_EQ(voip().getAudioConfigEnabelWithType(1), std::nullopt);
}

TEST_F(CallSettings, NetworkStatisticsNeedACallIdAndNoMeeting) {
  // Success is scripted first, so the nulls below can come only from the facade's own checks.
  FakeCallControl::script.results["getNetworkStatistic"] = 0;
  // Five different values, so that a swapped field shows: the third is rxBytes_sim, the fifth
  // rxBytes_wifi.
  FakeCallControl::script.network = {60, 1, 2, 3, 4};
  EXPECT_EQ(voip().getNetworkStatisticWithCallId(""), std::nullopt);
  QVShareData::sharedInstance()->setRunningType(kQVRunningMeeting);
  EXPECT_EQ(voip().getNetworkStatisticWithCallId("c1"), std::nullopt);
  EXPECT_TRUE(callLog().empty()) << "the core is not asked";
  QVShareData::sharedInstance()->setRunningType(kQVRunningNothing);
  const auto traffic = voip().getNetworkStatisticWithCallId("c1");
  ASSERT_TRUE(traffic);
  EXPECT_EQ(traffic->duration, 60);
  EXPECT_EQ(traffic->rxBytes_sim, 2);
  EXPECT_EQ(traffic->rxBytes_wifi, 4);
}

}  // namespace
