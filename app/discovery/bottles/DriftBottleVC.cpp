/*
 * Shows the sea with three buttons: throw a bottle, catch one, or open the user's own list. The
 * first and last only push a screen, while a catch is a request whose result code decides what
 * follows. It may open the caught bottle, tell that nothing was caught, ask for confirmation or
 * offer the coin store. Confirming sets confirm_ and sends the request again, so one catch can
 * pass through getDrift and onCatch twice. The two alerts are kept as members because
 * clickedButton tells them apart by address.
 */
#include "app/discovery/bottles/DriftBottleVC.h"

#include <string>

#include "app/discovery/bottles/MyDriftBottleListVC.h"
#include "app/discovery/bottles/ScoopVC.h"
#include "app/discovery/bottles/ThrowBottleVC.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/links/NamedScreens.h"
#include "app/shell/net/NetWorkConnect.h"
#include "platform/services/analytics.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kNothingCaughtSeconds = 0.4;

}  // namespace

void DriftBottleVC::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const auto [width, height] = ui::Screen::main().bounds().size;
  auto sea = foundation::make<ui::ImageView>(view()->bounds());
  sea->setImage(ui::Image::named("drift_bottle_bg"));
  view()->addSubview(sea);
  view()->sendSubviewToBack(sea.get());
  setNavStaus(1, "漂流瓶", true);

  scroView_ = foundation::make<ui::ScrollView>(view()->bounds());
  view()->addSubview(scroView_);
  // Keeps the picture's proportions of 344 to 375 on any width: 750 points wide gives 688 high.
  const double bottleHeight = width * 344 / 375;
  // Centred, then raised by 20: on a screen of 375 by 667 the top is (667 - 344) / 2 - 20 = 141.5.
  imgBottle_ = foundation::make<ui::ImageView>(ui::Rect{0, (height - bottleHeight) / 2 - 20, width, bottleHeight});
  imgBottle_->setImage(ui::Image::named("bottle_background"));
  scroView_->addSubview(imgBottle_);
  setBottomBtns();

  if (viewNav()) viewNav()->removeFromSuperview();
  setViewNav(nullptr);
}

// The outer buttons keep 28 points from the edges; the two gaps between them are equal.
void DriftBottleVC::setBottomBtns() {
  const auto [width, height] = ui::Screen::main().bounds().size;
  viewBottom_ = foundation::make<ui::View>(ui::Rect{0, height - 110, width, 70});
  viewBottom_->setBackgroundColor(ui::Color::clear());
  const char* pictures[] = {"throw_out", "salvage", "bottle"};
  // The distance from one left edge to the next; 56 is the margin of 28 on both sides. With
  // buttons 80 wide on 375 points it is (375 - 240 - 56) / 2 + 80 = 119.5, so they start at 28,
  // 147.5 and 267, and the last ends at 347, again 28 from the edge.
  const double step = (width - 3 * kButtonWidth - 56) / 2 + kButtonWidth;
  for (int i = 0; i < 3; ++i) {
    auto button = foundation::make<ui::Button>(ui::Rect{28 + i * step, 0, kButtonWidth, kButtonHeight});
    button->setBackgroundImage(ui::Image::named(pictures[i]), ui::ControlState::Normal);
    // The tag is the index in pictures, and buttonClicked chooses its action by it; reordering the
    // pictures means reordering the cases.
    button->setTag(i);
    button->addTarget(weakSelf<DriftBottleVC>(), &DriftBottleVC::buttonClicked, ui::ControlEvent::TouchUpInside);
    viewBottom_->addSubview(button);
  }
  view()->addSubview(viewBottom_);
  view()->bringSubviewToFront(viewBottom_.get());
}

void DriftBottleVC::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) {
    // The bar belongs to the navigation controller and is shared with its other screens, so
    // viewWillDisappear has to put the usual picture back.
    navigation->navigationBar().setBackgroundImage(ui::Image::named("alpha_0"));
  }
}

void DriftBottleVC::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (auto navigation = navigationController()) {
    navigation->navigationBar().setBackgroundImage(ui::Image::named("nav_head.png"));
  }
}

void DriftBottleVC::buttonClicked(ui::Button& button) {
  auto navigation = navigationController();
  switch (button.tag()) {
    case 0:
      services::Analytics::shared().event("ThrowDriftClicked");
      if (navigation) navigation->pushViewController(foundation::make<ThrowBottleVC>(), true);
      break;
    case 1:
      services::Analytics::shared().event("ScoopClicked");
      getDrift();
      break;
    case 2:
      if (navigation) navigation->pushViewController(foundation::make<MyDriftBottleListVC>(), true);
      break;
    default:
      break;
  }
}

void DriftBottleVC::getDrift() {
  std::weak_ptr<DriftBottleVC> weak = weakSelf<DriftBottleVC>();
  // The current confirm_ goes along with each request, which is how the repeat after an alert
  // differs from the first try.
  NetWorkConnect::manager()->postDataWith(foundation::Value{{"confirm", confirm_}}, kCatchDriftBottlePath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            if (auto screen = weak.lock()) screen->onCatch(reply);
                                          });
}

// A failed request comes without a reply: an empty bottle whose result is 0, and nothing shows.
void DriftBottleVC::onCatch(const foundation::Value& reply) {
  bottleMD_ = BottleMD::modelObjectWithDictionary(reply);
  const std::int64_t result = resultCode(bottleMD_->result());
  const std::string msg = replyMessage(reply);
  // Three codes are acted on; any other leaves the screen as it is, with only bottleMD_ replaced.
  if (result == kConfirmNeeded) {
    // The store alert from an earlier answer is closed first, so that the two never stand on top
    // of each other.
    if (alertCoin_) alertCoin_->dismiss(alertCoin_->cancelButtonIndex(), true);
    if (!alertMsg_) {
      alertMsg_ = foundation::make<ui::AlertView>("提示", msg, weakSelf<DriftBottleVC>(), "取消",
                                                  std::vector<std::string>{"确定"});
    }
    // The price may have changed since the alert was made: it always names this answer's.
    alertMsg_->setMessage(msg);
    alertMsg_->show();
  } else if (result == kResultCoinsShort) {
    // Closed as well as dropped: a confirmation left up would offer a button that no longer acts.
    if (alertMsg_) alertMsg_->dismiss(alertMsg_->cancelButtonIndex(), true);
    alertMsg_.reset();
    if (!alertCoin_) {
      alertCoin_ = foundation::make<ui::AlertView>("", kCoinsShortText, weakSelf<DriftBottleVC>(), "取消",
                                                   std::vector<std::string>{"去购买"});
    }
    alertCoin_->show();
  } else if (result == kResultSuccess) {
    // Success with the id "0" is a catch that brought up nothing: a short message, and no new
    // screen.
    if (bottleMD_->internalBaseClassIdentifier() == "0") {
      AppGeneral::showMessage(kNothingCaught, kNothingCaughtSeconds);
      return;
    }
    auto scoop = foundation::make<ScoopVC>();
    // Handed over before the push, so the new screen has its bottle by the time it appears. A
    // later catch puts a new model into bottleMD_.
    scoop->setBottleMD(bottleMD_);
    if (auto navigation = navigationController()) navigation->pushViewController(scoop, true);
  }
}

void DriftBottleVC::clickedButton(ui::AlertView& alert, int buttonIndex) {
  // Checked first for both alerts, each against its own cancel index: cancelling neither repeats
  // the catch nor opens the store.
  if (buttonIndex == alert.cancelButtonIndex()) return;
  if (&alert == alertMsg_.get()) {
    // Set before getDrift, which reads it while building the request; the other way round the
    // server would be asked unconfirmed again.
    confirm_ = 1;
    getDrift();
  } else if (&alert == alertCoin_.get()) {
    shell::pushScreenNamed(*this, kCoinStoreScreen);
  }
}
