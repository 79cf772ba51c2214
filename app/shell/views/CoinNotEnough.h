#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/shell/net/AppServerApi.h"
#include "platform/base/object.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/view_controller.h"

// The one alert for a failed coin-spending answer, or for no answer. Result 212 (not enough
// coins) tells the user the coins have run out and offers the coin store; any other result shows
// the server's message with one acknowledgement button. Only one such alert is up at a time: a call made
// while it is up changes nothing the user sees, but the buy button then acts on the latest
// caller's screen.
//
//   CoinNotEnough::ShowLackCoinAlertWithVC(*this, replyResult(reply), replyMessage(reply));
//
// The shared instance lives from the first call until its alert is dismissed. Main thread
// only (the slot itself is locked).
class CoinNotEnough : public foundation::Object, public ui::AlertViewDelegate {
  FOUNDATION_CLASS(CoinNotEnough)

 public:
  static constexpr const char* kCoinsShortText = "当前金币不足,快去购买金币吧";
  // A gift whose purchase got no answer.
  static constexpr const char* kGiftUnansweredText = "网络不给力，礼物可能未送出，请查看金币余额";

  static void ShowLackCoinAlertWithVC(ui::ViewController& vc, std::int64_t result, const std::string& msg);
  // A gift purchase that ended without the server's answer (a time-out, a lost connection),
  // which the server may have taken all the same: the spinner it showed stops, the alert tells
  // the user so, and every screen that shows the coins asks the server for them again
  // ("NOTIFICATION_GET_USER_INFO"). Needs no screen: the user is told after leaving it too.
  static void ShowGiftUnansweredAlert();
  // The instance in the process-wide slot, made when the slot is empty.
  static std::shared_ptr<CoinNotEnough> sharedInstance();

  ~CoinNotEnough() override;

  // Builds the alert on the instance's first call and shows it unless it is up.
  void setAlertResult(std::int64_t result, const std::string& msg, std::weak_ptr<ui::AlertViewDelegate> delegate);

  std::shared_ptr<ui::ViewController> weakVC() const { return weakVC_.lock(); }
  void setWeakVC(std::weak_ptr<ui::ViewController> vc) { weakVC_ = std::move(vc); }
  const std::shared_ptr<ui::AlertView>& alertCoin() const { return alertCoin_; }

  void clickedButton(ui::AlertView& alert, int buttonIndex) override;
  void didDismiss(ui::AlertView& alert, int buttonIndex) override;

 private:
  std::weak_ptr<ui::ViewController> weakVC_;
  std::shared_ptr<ui::AlertView> alertCoin_;
  bool offersStore_ = false;
};
