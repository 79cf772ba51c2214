#pragma once

#include <memory>

#include "app/discovery/bottles/BottleMD.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/screens/BaseViewController.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"

// The path of a catch; one of the request client's quiet paths.

// The drift-bottle screen: the sea with a bottle and three buttons, throw (tag 0), catch (tag
// 1) and my bottles (tag 2). The server prices a catch through its answers: 232 asks the user
// to confirm (its "msg" names the price), 212 says the coins are short, 1 hands over a bottle
// (or nothing, id "0"), which opens the answer screen. Once the user confirmed, every later
// catch of this screen goes out confirmed. Main thread only.
class DriftBottleVC : public BaseViewController, public ui::AlertViewDelegate {
  FOUNDATION_CLASS(DriftBottleVC)

 public:
  static constexpr int kConfirmNeeded = 232;
  static constexpr const char* kNothingCaught = "未捞到瓶子，再试试吧";
  static constexpr const char* kCoinsShortText = "当前金币不足,快去购买金币吧";
  static constexpr double kButtonWidth = 72;
  static constexpr double kButtonHeight = 71;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void getDrift();
  void buttonClicked(ui::Button& button);
  void setBottomBtns();
  void clickedButton(ui::AlertView& alert, int buttonIndex) override;

  const std::shared_ptr<ui::ScrollView>& scroView() const { return scroView_; }
  const std::shared_ptr<ui::ImageView>& imgBottle() const { return imgBottle_; }
  const std::shared_ptr<ui::AlertView>& alertCoin() const { return alertCoin_; }
  const std::shared_ptr<ui::AlertView>& alertMsg() const { return alertMsg_; }
  const std::shared_ptr<BottleMD>& bottleMD() const { return bottleMD_; }
  int confirm() const { return confirm_; }
  const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }

 private:
  void onCatch(const foundation::Value& reply);

  std::shared_ptr<ui::ScrollView> scroView_;
  std::shared_ptr<ui::ImageView> imgBottle_;
  std::shared_ptr<ui::AlertView> alertCoin_;
  std::shared_ptr<ui::AlertView> alertMsg_;
  std::shared_ptr<BottleMD> bottleMD_;
  int confirm_ = 0;
  std::shared_ptr<ui::View> viewBottom_;
};
