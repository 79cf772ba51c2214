#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVManagers.h"
#include "app/calls/CallsClasses.h"
#include "app/shell/links/CallsVoIP.h"
#include "app/calls/EvaluationScreen.h"
#include "app/calls/IncomingCallScreen.h"
#include "app/calls/VoipCallController.h"
#include "app/calls/VoipIncomingViewController.h"
#include "app/shell/models/GiftItems.h"
#include "platform/foundation/class_registry.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceDelegateHelper.h"
#include "demo/appserver/FakeAppServer.h"
#include "platform/net/reachability_manager.h"
#include "platform/ui/navigation_controller.h"
#include "app/chat/ChatClasses.h"
#include "app/shell/ShellClasses.h"
#include "app/shell/models/UserModel.h"
#include "platform/testing/harness.h"

// The VoIP manager the call screens drive in screen tests: it places no call, it writes down
// what it was asked ("make 0 700", "accept c1", "release c1", "speaker 1") and answers as
// scripted. Call events come from the test, through the app's delegate.
class FakeVoIPManager : public QVVoIPManager {
 public:
  std::vector<std::string> log;
  std::string nextCallId = "c1";
  int64_t acceptResult = 0;
  int64_t speakerResult = 0;

  std::vector<std::string> entries(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& entry : log) {
      if (entry.rfind(prefix, 0) == 0) found.push_back(entry);
    }
    return found;
  }

  std::string makeCallWithType(int64_t type, const std::string& called) override {
    log.push_back("make " + std::to_string(type) + " " + called);
    return nextCallId;
  }
  int64_t releaseCall(const std::string& id) override { return note("release " + id, 0); }
  int64_t acceptCall(const std::string& id) override { return note("accept " + id, acceptResult); }
  int64_t acceptCallWithType(const std::string& id, int64_t type) override {
    return note("accept " + id + " " + std::to_string(type), acceptResult);
  }
  int64_t enableLoudsSpeaker(bool on) override { return note(std::string("speaker ") + (on ? "1" : "0"), speakerResult); }

  void makeCallback(const QVCallBackEntity&, CallbackCompletion) override {}
  int64_t releaseCallAndReason(const std::string& id, int64_t) override { return releaseCall(id); }
  int64_t rejectCall(const std::string& id, int64_t) override { return note("reject " + id, 0); }
  std::optional<std::string> getCurrentCall() override { return std::nullopt; }
  int64_t requestSwitchCallMediaType(const std::string&, int64_t) override { return 0; }
  int64_t responseSwitchCallMediaType(const std::string& id, int64_t type) override {
    return note("switch " + id + " " + std::to_string(type), 0);
  }
  int64_t sendDTMF(const std::string&, const std::string&) override { return 0; }
  int64_t setMute(bool) override { return 0; }
  bool getMuteStatus() override { return false; }
  bool getLoudsSpeakerStatus() override { return false; }
  void setSelfPhoneNumber(const std::optional<std::string>&) override {}
  void setVoipCallUserInfo(const VoIPCallUserInfo&) override {}
  int64_t setVideoView(void*, void*) override { return 0; }
  std::optional<std::vector<CameraDeviceInfo>> getCameraInfo() override { return std::nullopt; }
  int64_t selectCamera(int64_t, int64_t, int64_t, uint64_t) override { return 0; }
  void setCodecEnabledWithCodec(uint64_t, bool) override {}
  bool getCondecEnabelWithCodec(uint64_t) override { return true; }
  void setUserAgent(const std::string&) override {}
  int64_t setAudioConfigEnabledWithType(uint64_t, bool, int64_t) override { return 0; }
  std::optional<QVAudioConfig> getAudioConfigEnabelWithType(uint64_t) override { return std::nullopt; }
  void setVideoBitRates(int64_t) override {}
  std::optional<CallStatisticsInfo> getCallStatisticsWithCallid(const std::string&, int64_t) override {
    return std::nullopt;
  }
  std::optional<NetworkStatistic> getNetworkStatisticWithCallId(const std::string&) override { return std::nullopt; }
  int64_t setLocalCameraOfCallId(const std::string&, bool) override { return 0; }

 private:
  int64_t note(std::string entry, int64_t result) {
    log.push_back(std::move(entry));
    return result;
  }
};

namespace calls_test {

// The chat screen a call screen returns to: its class name is all that matters here.
class ChatViewController : public BaseViewController {
  FOUNDATION_CLASS(ChatViewController)
};

// The evaluation screen the call screens open by name, keeping what it was given.
class EvaluationVC : public BaseViewController, public EvaluationScreen {
  FOUNDATION_CLASS(EvaluationVC)

 public:
  void setPersonMD(std::shared_ptr<PersonInfoModel> person) override { partner = person ? person->nickName() : ""; }
  void setChatID(const std::string& id) override { chatID = id; }
  std::string partner;
  std::string chatID;
};

}  // namespace calls_test

// The call screen in a navigation stack over a chat screen, with the fake VoIP manager and the
// recording application server. The user is "500"; the partner "700".
class CallScreens : public ::testing::Test {
 protected:
  static constexpr const char* kSelf = "500";
  static constexpr const char* kPartner = "700";

  CallScreens() : h(testkit::HarnessOptions{.bundleRoot = VELQO_APP_RESOURCES}) {
    shell::registerClasses();
    chat::registerClasses();
    calls::registerClasses();
  }

  void SetUp() override {
    CallsVoIP::install(voip);
    auto user = UserModel::sharedInstance();
    user->setUserID(kSelf);
    UserModel::SaveLogIN(true);
  }

  // Pushes a call screen over the chat screen and lets the network check report.
  std::shared_ptr<VoipCallController> openCall(int64_t kind = 0) {
    auto call = foundation::make<VoipCallController>();
    call->initWithCallerName("Bob", kPartner, kPartner, 1);
    call->setUserKind(kind);
    return push(call);
  }
  std::shared_ptr<VoipCallController> openRandom(int64_t sex = 2) {
    auto call = foundation::make<VoipCallController>();
    call->initWithcallSex(sex);
    return push(call);
  }
  std::shared_ptr<VoipCallController> push(std::shared_ptr<VoipCallController> call) {
    stack = h.showInNavigation(foundation::make<calls_test::ChatViewController>());
    stack->pushViewController(call, true);
    h.advance(ui::NavigationController::kTransitionDuration);
    h.runUntilIdle();
    return call;
  }

  // The incoming voice screen of call "c9" from the partner, made by class name as the routing
  // makes it, pushed over the chat screen.
  std::shared_ptr<VoipIncomingViewController> openIncoming() {
    auto screen = foundation::ClassRegistry::create<ui::ViewController>("VoipIncomingViewController");
    auto incoming = std::dynamic_pointer_cast<IncomingCallScreen>(screen);
    if (!incoming) return nullptr;
    incoming->initWithName("Bob", "13800000000", "c9");
    incoming->setContactVoip(kPartner);
    incoming->setStatus(VoipIncomingViewController::kStatusRinging);
    stack = h.showInNavigation(foundation::make<calls_test::ChatViewController>());
    stack->pushViewController(screen, true);
    h.advance(ui::NavigationController::kTransitionDuration);
    h.runUntilIdle();
    return std::dynamic_pointer_cast<VoipIncomingViewController>(screen);
  }
  static std::shared_ptr<GiftItems> rose() {
    auto gift = foundation::make<GiftItems>();
    gift->setItemsIdentifier("12");
    gift->setGiftName("玫瑰");
    gift->setGiftCode("rose01");
    return gift;
  }

  // The oldest request to the path whose parameter has that value; those before it that do
  // not are taken and stay unanswered.
  demo::FakeRequest& take(std::string_view path, const std::string& key, const std::string& value) {
    for (;;) {
      auto& request = server.expect(path);
      if (!request || request.param(key) == value) return request;
    }
  }
  // Answers the profile request of the partner.
  void answerProfile(int64_t kind = 0, double price = 10, const std::string& partner = kPartner) {
    auto& request = take(kFriendInfoPath, "user_id", partner);
    ASSERT_TRUE(request) << "no profile request";
    request.reply({{"result", 1}, {"user_id", partner}, {"nick_name", "Bobby"}, {"kind", kind}, {"chat_coin", price}});
    h.runUntilIdle();
  }
  // Answers the oldest report of that status not answered yet.
  void answerReport(int status, const foundation::Value& reply) {
    auto& request = take(kCallReportPath, "status", std::to_string(status));
    ASSERT_TRUE(request) << "no report of status " << status;
    request.reply(reply);
    h.runUntilIdle();
  }
  static foundation::Value accepted(int64_t seconds = 2, const std::string& chatId = "chat-1") {
    return {{"result", 1}, {"chat_id", chatId}, {"seconds", seconds}};
  }
  // A call of the normal mode, dialled: profile, then the set-up report allowing `minutes`.
  std::shared_ptr<VoipCallController> dialled(int64_t minutes = 2, double price = 10) {
    auto call = openCall();
    answerProfile(0, price);
    answerReport(1, accepted(minutes));
    return call;
  }
  // A call event of the app's delegate, as the communication client delivers it.
  void event(uint32_t status, const std::string& id = "c1", int64_t reason = 0) {
    VoIPCall call;
    call.callID = id;
    call.callStatus = status;
    call.reason = reason;
    DeviceDelegateHelper::sharedInstance()->onCallEvents(call);
    h.runUntilIdle();
  }
  std::string statusLine(const VoipCallController& call) const { return call.realTimeStatusLabel()->text(); }
  // The statuses of every call report so far.
  std::vector<std::string> reportStatuses() const {
    std::vector<std::string> statuses;
    for (const auto& report : server.sent(kCallReportPath)) statuses.push_back(report.param("status"));
    return statuses;
  }
  // What the top of the stack is, once transitions are over.
  std::string topName() {
    h.advance(ui::NavigationController::kTransitionDuration);
    return stack->topViewController()->className();
  }

  testkit::Harness h;
  demo::FakeAppServer server{h.http()};
  std::shared_ptr<FakeVoIPManager> voip = std::make_shared<FakeVoIPManager>();
  std::shared_ptr<ui::NavigationController> stack;
};
