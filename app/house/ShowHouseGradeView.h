#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/timer.h"
#include "platform/foundation/value.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class HouseSign;

// The "公寓升级" panel over the key window (tag 20001): a house's experience in its level as a
// text and a bar, both members with their sign-ins of the day, and two ways up: "签到升级" (sign
// in) and "金币升级(%ld金币)" (pay coins). It sends neither itself: it hands the kind (kSignIn or
// kCoinUpgrade) to the opener's callback and closes. It refuses a sign-in from level 10 on and
// after the user's third of the day, and shows the wait for the next sign-in on this device
// as a countdown on the sign-in button. Main thread only; the key window owns the panel.
class ShowHouseGradeView : public ui::View {
  FOUNDATION_CLASS(ShowHouseGradeView)

 public:
  static constexpr int kPanelTag = 20001;
  static constexpr std::int64_t kSignIn = 1;
  static constexpr std::int64_t kCoinUpgrade = 2;
  static constexpr double kAnimationDuration = 0.25;
  static constexpr double kBoxWidth = 270;
  static constexpr double kBarWidth = 250;
  static constexpr double kHighestSignInLevel = 10;
  static constexpr const char* kSignInTitle = "签到升级";
  static constexpr const char* kDoneTodayTitle = "今天已经签到3次，明日再来吧";
  static constexpr const char* kLevelTooHighText = "公寓当前等级为10级,只能通过金币升级啦";
  static constexpr const char* kNoSignInLeftText = "您今天已经签到3次啦，今天只能通过金币升级啦";

  using CallBack = std::function<void(std::int64_t kind)>;

  using ui::View::View;
  ~ShowHouseGradeView() override;

  // Opens the panel of the house, replacing an open one; null without a key window.
  static std::shared_ptr<ShowHouseGradeView> ShowGradeViewWithModel(const std::string& houseID, CallBack callBack);

  void createBottomView(const std::string& houseID);
  void getHouseDetail();
  void refreashMD();
  void setUpBtnFrame();
  // The sign-in button's title by this device's sign-ins of the house today; sets the
  // countdown when a sign-in must still wait.
  std::string getTitle();
  void startTimer();
  void stopTimer();
  void updateRealtimeLabel();
  void btnAsignClicked();
  void btnBuyClicked();
  void btnCloseClicked() { hiddenShareView(); }
  void hiddenShareView();
  void tapClicked() { hiddenShareView(); }
  void awakeFromNib() override;

  const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
  const std::shared_ptr<ui::View>& box() const { return box_; }
  const std::shared_ptr<ui::View>& membersBox() const { return membersBox_; }
  const std::shared_ptr<ui::Label>& labelExperience() const { return labelExperience_; }
  const std::shared_ptr<ui::Label>& labelCurrent() const { return labelCurrent_; }
  const std::shared_ptr<ui::Button>& btnOwner() const { return btnOwner_; }
  const std::shared_ptr<ui::Label>& labelOwner() const { return labelOwner_; }
  const std::shared_ptr<ui::Label>& labelOwerCount() const { return labelOwerCount_; }
  const std::shared_ptr<ui::Button>& btnPartner() const { return btnPartner_; }
  const std::shared_ptr<ui::Label>& labelPartner() const { return labelPartner_; }
  const std::shared_ptr<ui::Label>& labelPartnerCount() const { return labelPartnerCount_; }
  const std::shared_ptr<ui::Button>& btnBuy() const { return btnBuy_; }
  const std::shared_ptr<ui::Button>& btnAsign() const { return btnAsign_; }
  const std::shared_ptr<ui::Button>& btnClose() const { return btnClose_; }
  const std::shared_ptr<HouseSign>& houseMD() const { return houseMD_; }
  const std::string& houseID() const { return houseID_; }
  std::int64_t maxCount() const { return maxCount_; }
  bool isCounting() const { return timer_ != nullptr; }

 private:
  std::shared_ptr<ui::Label> labelWithFrame(ui::Rect frame);
  std::shared_ptr<ui::Button> buttonWithFrame(ui::Rect frame);
  void setCountdownTitle();
  void onHouseSign(const foundation::Value& reply);

  std::shared_ptr<ui::View> viewBottom_;
  std::shared_ptr<ui::View> box_;
  std::shared_ptr<ui::View> membersBox_;
  std::shared_ptr<ui::Label> labelExperience_;
  std::shared_ptr<ui::Label> labelCurrent_;
  std::int64_t hourCount_ = 0;
  std::int64_t miniteCount_ = 0;
  std::int64_t secounsCount_ = 0;
  std::shared_ptr<foundation::Timer> timer_;
  std::shared_ptr<HouseSign> houseMD_;
  std::shared_ptr<ui::Button> btnOwner_;
  std::shared_ptr<ui::Label> labelOwner_;
  std::shared_ptr<ui::Label> labelOwerCount_;
  std::shared_ptr<ui::Button> btnPartner_;
  std::shared_ptr<ui::Label> labelPartner_;
  std::shared_ptr<ui::Label> labelPartnerCount_;
  std::shared_ptr<ui::Button> btnBuy_;
  std::int64_t maxCount_ = 0;
  std::shared_ptr<ui::Button> btnAsign_;
  std::shared_ptr<ui::Button> btnClose_;
  std::string houseID_;
  CallBack callBack_;
};
