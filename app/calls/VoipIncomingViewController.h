#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KRTiPhoneSDK/VoIPCall.h"
#include "app/calls/CallReports.h"
#include "app/calls/IncomingCallScreen.h"
#include "app/calls/MessgeView.h"
#include "app/shell/views/cells/ChatGiftCell.h"
#include "app/shell/screens/BaseViewController.h"
#include "app/shell/models/PersonInfoModel.h"
#include "platform/base/timer.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

class GiftItems;

// The callee's screen of an incoming voice call, from ringing to the end: answer or reject,
// the loudspeaker, hanging up, gifts to the caller and following the caller, the talk time and
// the callee's side of the per-minute call reports. A call that talked and has a call record
// hands over to the evaluation screen; else the screen pops. Main thread only.
class VoipIncomingViewController : public BaseViewController, public IncomingCallScreen {
  FOUNDATION_CLASS(VoipIncomingViewController)

 public:
  static constexpr int32_t kStatusRinging = 20;
  static constexpr int32_t kStatusAccepting = 19;
  static constexpr double kAnswerDelay = 0.1;
  static constexpr double kReleasedLeaveDelay = 0.5;
  static constexpr double kReportInterval = 60.0;
  // Statuses of the callee's reports: the call runs, the call ended.
  static constexpr int kReportRunning = 2;
  static constexpr int kReportEnded = 3;

  ~VoipIncomingViewController() override;

  // IncomingCallScreen
  void initWithName(const std::string& name, const std::string& phoneNO, const std::string& callID) override;
  void setContactVoip(const std::string& voip) override { contactVoip_ = voip; }
  void setStatus(int64_t status) override { status_ = static_cast<int32_t>(status); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // "X", "拒接" and "挂断".
  void btnLeftClicked() override { hangup(); }
  // The gift panel.
  void btnRightClicked() override;

  void answer();
  void hangup();
  void handfree();
  void onCallEvents(const VoIPCall& call);
  void updateRealtimeLabel();
  void submitPhoneSatus(int status);
  void giveGift(const std::shared_ptr<GiftItems>& gift, int64_t count);
  void setGiftView(const std::string& text);
  void setMessageView();
  void addFansuser();

  const std::string& contactName() const { return contactName_; }
  const std::string& contactPhoneNO() const { return contactPhoneNO_; }
  const std::string& contactVoip() const { return contactVoip_; }
  const std::string& callID() const { return callID_; }
  int32_t status() const { return status_; }
  TalkTime talkTime() const { return talkTime_; }
  bool isLouder() const { return isLouder_; }
  const std::shared_ptr<PersonInfoModel>& personModel() const { return personModel_; }
  const std::optional<std::string>& chatID() const { return chatID_; }
  bool isTicking() const { return timer_ != nullptr; }
  bool isReporting() const { return timerPhone_ != nullptr; }

  const std::shared_ptr<ui::ImageView>& imgHead() const { return imgHead_; }
  const std::shared_ptr<ui::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<ui::View>& ringingArea() const { return ringingArea_; }
  const std::shared_ptr<ui::View>& callArea() const { return callArea_; }
  const std::shared_ptr<ui::Button>& rejectButton() const { return rejectButton_; }
  const std::shared_ptr<ui::Button>& answerButton() const { return answerButton_; }
  const std::shared_ptr<ui::Button>& handfreeButton() const { return handfreeButton_; }
  const std::shared_ptr<ui::Button>& hangUpButton() const { return hangUpButton_; }
  const std::shared_ptr<MessgeView>& messageView() const { return messageView_; }
  const std::shared_ptr<ChatGiftCell>& giftCell() const { return giftCell_; }

 private:
  void buildAreas();
  std::shared_ptr<ui::View> addArea();
  std::shared_ptr<ui::Button> addAreaButton(ui::View& area, const std::string& image, const std::string& caption,
                                            double x, void (VoipIncomingViewController::*action)());
  void observeNotifications();
  void getInfo();
  void acceptCall();
  void startReports();
  void showCallArea();
  // Ends the call once: busy flag off, the call released, the end report.
  void endCall();
  void leave();
  void later(double seconds, void (VoipIncomingViewController::*step)());

  std::string contactName_;
  std::string contactPhoneNO_;
  std::string contactVoip_;
  std::string callID_;
  int32_t status_ = kStatusRinging;
  TalkTime talkTime_;
  bool isLouder_ = false;
  bool ended_ = false;
  bool left_ = false;
  std::shared_ptr<PersonInfoModel> personModel_;
  std::optional<std::string> chatID_;
  std::shared_ptr<foundation::Timer> timer_;
  std::shared_ptr<foundation::Timer> timerPhone_;

  std::shared_ptr<ui::ImageView> imgHead_;
  std::shared_ptr<ui::Label> statusLabel_;
  std::shared_ptr<ui::View> ringingArea_;
  std::shared_ptr<ui::View> callArea_;
  std::shared_ptr<ui::Button> rejectButton_;
  std::shared_ptr<ui::Button> answerButton_;
  std::shared_ptr<ui::Button> handfreeButton_;
  std::shared_ptr<ui::Button> hangUpButton_;
  std::shared_ptr<MessgeView> messageView_;
  std::shared_ptr<ChatGiftCell> giftCell_;
};
