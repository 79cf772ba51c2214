#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <set>
#include <string>

#include "KRTiPhoneSDK/VoIPCall.h"
#include "app/calls/CallReports.h"
#include "app/calls/MessgeView.h"
#include "app/calls/RandomPhoneMD.h"
#include "app/shell/views/cells/ChatGiftCell.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/screens/BaseViewController.h"
#include "app/shell/links/CallScreen.h"
#include "app/shell/net/ReplyField.h"
#include "app/shell/models/PersonInfoModel.h"
#include "platform/base/timer.h"
#include "platform/media/audio_player.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

// The screen of a voice call this user starts. Normal mode calls a chat partner: the partner's
// profile, then the set-up report, whose answer decides between the coin notice, the simulated
// call of a kind-1 partner and dialling. Random mode asks the server for strangers of a wanted
// sex and either dials them or takes their call, one after the other until the user leaves.
// While a call runs the screen shows the talk time, reports the call every minute and ends a
// priced call when the caller's paid minutes are used up. Main thread only.
class GiftItems;

class VoipCallController : public BaseViewController,
                           public CallScreen,
                           public ui::AlertViewDelegate,
                           public media::AudioPlayerDelegate {
  FOUNDATION_CLASS(VoipCallController)

 public:
  // The random call the screen answers (status) once its first accept succeeded.
  static constexpr int32_t kAcceptedRandomCall = 19;
  // Seconds between the status reports of a running call, and between match requests.
  static constexpr double kReportInterval = 60.0;
  static constexpr double kMatchInterval = 10.0;
  // Delays of the call flow.
  static constexpr double kCloseDelay = 0.3;
  static constexpr double kFailedHangupDelay = 0.5;
  static constexpr double kAnswerDelay = 0.1;
  static constexpr double kRingbackBusyDelay = 4.0;
  static constexpr double kRingbackHangupDelay = 6.0;
  static constexpr double kBusyHangupDelay = 9.0;

  ~VoipCallController() override;

  // CallScreen
  void initWithCallerName(const std::string& callerName, const std::string& callerNo, const std::string& voipNo,
                          int64_t callType) override;
  void initWithcallSex(int64_t sex) override;
  void setUserKind(int64_t kind) override { userKind_ = kind; }
  bool isRandom() const override { return isRandom_; }
  void hangupCall() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // The "X" button: hangs up a call that exists, else reports the end and closes at once.
  void btnLeftClicked() override;
  // The gift panel of a call in normal mode.
  void btnRightClicked() override;
  void clickedButton(ui::AlertView& alert, int buttonIndex) override;

  // The call flow.
  void checkNetWorkState();
  void setalertNetView();
  void setPhone();
  void getInfo();
  void callPhone();
  void onCallEvents(const VoIPCall& call);
  void updateRealtimeLabel();
  void handfree();
  void releaseCall();
  void backFronts();
  // The simulated ring-back and busy sequence of a kind-1 partner.
  void detailMachine();
  void playVoice();
  void RingBackSound(const std::string& name);
  void stopPlayer();
  // Tests: the coin toss of the simulated call (its lowest bit: 0 ring-back, 1 busy).
  static void setSimulatedCallDice(std::function<uint32_t()> roll);

  // Reports to the application server.
  void submitPhoneSatus(int status);
  void upDatePhoneStatus() { submitPhoneSatus(kStatusRunning); }
  void reStartTimerPhone();
  void closeTimerPhone();
  void userOnlineKind(int64_t kind);

  // Gifts and follows (normal mode has the gift button; both modes the info view).
  void giveGift(const std::shared_ptr<GiftItems>& gift, int64_t count);
  void sendGiftMessage(const std::string& text);
  void setGiftView(const std::string& text);
  // Mirrors sent content to a kind-1 partner's server-side chat.
  void upDateState(int64_t type, const std::optional<std::string>& content);
  void setMessageView();
  void addFansuser();

  // Random matching.
  void setViews();
  void getRandomPerson();
  void detaildPhone();
  void reStartTimer();
  void closeTimer();
  void answer(const std::string& callId, const std::string& callNo);
  void refreshView();
  void answers();
  void ChangePerson();

  // State, for the screens around and for tests.
  int64_t voipCallType() const { return voipCallType_; }
  const std::string& callerName() const { return callerName_; }
  const std::string& callerNo() const { return callerNo_; }
  const std::string& voipNo() const { return voipNo_; }
  const std::string& fromID() const { return fromID_; }
  const std::string& toID() const { return toID_; }
  const std::optional<std::string>& callid() const { return callid_; }
  const std::shared_ptr<PersonInfoModel>& personModel() const { return personModel_; }
  const std::optional<std::string>& chatID() const { return chatID_; }
  int64_t allSeconds() const { return allSeconds_; }
  int32_t hhInt() const { return hhInt_; }
  int32_t mmInt() const { return mmInt_; }
  int32_t ssInt() const { return ssInt_; }
  bool isLouder() const { return isLouder_; }
  int64_t callSex() const { return callSex_; }
  int64_t userKind() const { return userKind_; }
  bool isBack() const { return isBack_; }
  int32_t status() const { return status_; }
  const std::shared_ptr<RandomPhoneMD>& randomPerson() const { return randomPerson_; }
  bool isTicking() const { return timer_ != nullptr; }
  bool isReporting() const { return timerPhone_ != nullptr; }
  bool isPolling() const { return timerRandom_ != nullptr; }

  const std::shared_ptr<ui::ImageView>& imgHead() const { return imgHead_; }
  const std::shared_ptr<ui::Label>& realTimeStatusLabel() const { return realTimeStatusLabel_; }
  const std::shared_ptr<ui::View>& functionAreaView() const { return functionAreaView_; }
  const std::shared_ptr<ui::Button>& handfreeButton() const { return handfreeButton_; }
  const std::shared_ptr<ui::Button>& hangUpButton() const { return hangUpButton_; }
  const std::shared_ptr<ui::Button>& btnChangePerson() const { return btnChangePerson_; }
  const std::shared_ptr<ui::View>& viewAnimation() const { return viewAnimation_; }
  const std::shared_ptr<ui::AlertView>& alertNetState() const { return alertNetState_; }
  const std::shared_ptr<MessgeView>& messageView() const { return messageView_; }
  const std::shared_ptr<ChatGiftCell>& giftCell() const { return giftCell_; }

  // Statuses of the call status report.
  static constexpr int kStatusSetUp = 1;
  static constexpr int kStatusRunning = 2;
  static constexpr int kStatusEnded = 3;

 private:
  void observeNotifications();
  void setFunctionView();
  std::shared_ptr<ui::Button> addFunctionButton(const std::string& image, const std::string& caption, double x,
                                                void (VoipCallController::*action)());
  void showStatus(const std::string& text);
  void setFunctionButtons(bool handsFreeEnabled);
  void onReportAnswer(int status, const foundation::Value& reply);
  void cutOffWhenPaidTimeIsUsed();
  void stopTick();
  void removeWaitingView();
  // Runs the member on this screen `seconds` from now on the main run loop, while it exists.
  void later(double seconds, void (VoipCallController::*step)());
  void popBack();
  void removeMessageView();

  int64_t voipCallType_ = 1;
  std::string callerName_;
  std::string callerNo_;
  std::string voipNo_;
  std::string fromID_;
  std::string toID_;
  std::optional<std::string> callid_;
  std::shared_ptr<PersonInfoModel> personModel_;
  std::optional<std::string> chatID_;
  int64_t allSeconds_ = 0;
  int32_t hhInt_ = 0;
  int32_t mmInt_ = 0;
  int32_t ssInt_ = 0;
  bool isLouder_ = false;
  bool isRandom_ = false;
  int64_t callSex_ = 0;
  std::shared_ptr<RandomPhoneMD> randomPerson_;
  int64_t userKind_ = 0;
  bool isBack_ = false;
  int32_t status_ = 0;
  // Set once the call is being prepared: later network reports do not start it again.
  bool phoneStarted_ = false;
  // Random calls of partners already accepted: a second hand-over of one is not answered again.
  std::set<std::string> acceptedCalls_;

  std::shared_ptr<foundation::Timer> timer_;
  std::shared_ptr<foundation::Timer> timerPhone_;
  std::shared_ptr<foundation::Timer> timerRandom_;
  std::shared_ptr<media::AudioPlayer> ringbackplayer_;
  std::shared_ptr<ui::AlertView> alertNetState_;

  std::shared_ptr<ui::ImageView> imgHead_;
  std::shared_ptr<ui::Label> realTimeStatusLabel_;
  std::shared_ptr<ui::View> functionAreaView_;
  std::shared_ptr<ui::Button> handfreeButton_;
  std::shared_ptr<ui::Button> hangUpButton_;
  std::shared_ptr<ui::Button> btnChangePerson_;
  std::shared_ptr<ui::View> viewAnimation_;
  std::shared_ptr<MessgeView> messageView_;
  std::shared_ptr<ChatGiftCell> giftCell_;
};

// What the status line says for a failed call's reason.
std::string callFailureText(int64_t reason, bool random);

// The application-server path of random matching (the call report is the shell's kCallReportPath).
inline constexpr const char* kRandomPhonePath = "velqo/randomphone";
// Notifications of the call screens (the coin alert's is the shell's kNotificationShowAlertCoin).
inline constexpr const char* kNotificationAcceptPhone = "NOTIFICATION_ACCEPT_PHONE";
