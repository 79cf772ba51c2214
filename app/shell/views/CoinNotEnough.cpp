/*
 * Shows one shared alert for failed coin spending and opens the coin store when the user chooses
 * to buy. Both static entry points go through the shared instance to setAlertResult(), which
 * builds the alert once and shows it. The alert reports back through clickedButton() and
 * didDismiss(), and the latter empties the shared slot so that the next failure starts afresh.
 */
#include "app/shell/views/CoinNotEnough.h"

#include <vector>

#include "app/shell/AppGeneral.h"
#include "app/shell/links/NamedScreens.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/shared.h"

namespace {

// What a request that got no answer counts as: no result code at all.
constexpr std::int64_t kNoResult = 0;

}  // namespace

void CoinNotEnough::ShowLackCoinAlertWithVC(ui::ViewController& vc, std::int64_t result, const std::string& msg) {
  auto shared = sharedInstance();
  // Held weakly, so a waiting alert does not keep a closed screen alive; the buy button then does
  // nothing.
  shared->setWeakVC(vc.weakSelf<ui::ViewController>());
  shared->setAlertResult(result, msg, shared);
}

void CoinNotEnough::ShowGiftUnansweredAlert() {
  HYActivityIndicator::stopActivityAnimation();
  auto shared = sharedInstance();
  shared->setAlertResult(kNoResult, kGiftUnansweredText, shared);
  foundation::NotificationCenter::defaultCenter().post(kNotificationGetUserInfo);
}

std::shared_ptr<CoinNotEnough> CoinNotEnough::sharedInstance() { return foundation::Shared<CoinNotEnough>::instance(); }

CoinNotEnough::~CoinNotEnough() {
  weakVC_.reset();
  if (alertCoin_) alertCoin_->removeFromSuperview();
}

void CoinNotEnough::setAlertResult(std::int64_t result, const std::string& msg,
                                   std::weak_ptr<ui::AlertViewDelegate> delegate) {
  if (!alertCoin_) {
    // Set only together with the alert, so the meaning of its button keeps matching the text on
    // show when later calls bring another result.
    offersStore_ = result == kResultCoinsShort;
    alertCoin_ = offersStore_
                     ? foundation::make<ui::AlertView>("", kCoinsShortText, weakSelf<CoinNotEnough>(), "取消",
                                                       std::vector<std::string>{"去购买"})
                     : foundation::make<ui::AlertView>("", msg, weakSelf<CoinNotEnough>(), "",
                                                       std::vector<std::string>{"我知道了"});
  }
  if (!alertCoin_->isVisible()) alertCoin_->show();
  if (result == kResultCoinsShort) alertCoin_->setDelegate(std::move(delegate));
}

void CoinNotEnough::clickedButton(ui::AlertView& alert, int buttonIndex) {
  // The acknowledgement button is not the cancel button either, so offersStore_ is what keeps it
  // from opening the store.
  if (&alert != alertCoin_.get() || !offersStore_ || buttonIndex == alert.cancelButtonIndex()) return;
  if (auto vc = weakVC_.lock()) shell::pushScreenNamed(*vc, kCoinStoreScreen);
}

// Empties the slot whichever button closed the alert, so the next failure builds its own.
void CoinNotEnough::didDismiss(ui::AlertView&, int) { foundation::Shared<CoinNotEnough>::reset(); }
