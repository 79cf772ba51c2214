/*
 * Turns a shake of the phone into one server request and shows the answer as a panel, an alert or
 * a short message. The views and their text are made in loadView; viewDidLoad then loads the sound
 * and lays the views out, which needs the text already set because its height is measured. A shake
 * runs from motionEnded through getNie to onShake. isRequest_ is raised on the way in and lowered
 * once the answer is handled, while shakeView_ keeps the last panel and blocks new shakes as long
 * as that panel is on the window.
 */
#include "app/discovery/ShakeVC.h"

#include <algorithm>
#include <numbers>

#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/links/NamedScreens.h"
#include "app/shell/net/NetWorkConnect.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/analytics.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/layer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kShakeTextFontSize = 21;

}  // namespace

ShakeVC::~ShakeVC() { media::SystemSound::dispose(soundID_); }

void ShakeVC::loadView() {
  BaseViewController::loadView();
  scroView_ = foundation::make<ui::ScrollView>();
  imgBg_ = foundation::make<ui::ImageView>();
  imgBg_->setImage(ui::Image::named("shake_bg"));
  imgShakeCoin_ = foundation::make<ui::ImageView>();
  imgShakeCoin_->setImage(ui::Image::named("shake_coin"));
  labelType_ = foundation::make<ui::Label>();
  labelType_->setFont(ui::Font::system(kShakeTextFontSize));
  labelType_->setTextColor(ui::Color::white());
  labelType_->setTextAlignment(ui::TextAlignment::Center);
  labelType_->setNumberOfLines(0);
  labelType_->setText("摇动手机，赢取金币！每天有3次机会哦");
  btnGet_ = foundation::make<ui::Button>();
  for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{imgBg_, imgShakeCoin_, labelType_}) {
    scroView_->addSubview(part);
  }
  view()->addSubview(scroView_);
}

void ShakeVC::viewDidLoad() {
  BaseViewController::viewDidLoad();
  makeShakeSound();
  services::Analytics::shared().event("ShakeClicked");
  setNavStaus(1, "摇一摇", true);
  setViewFrames();
  foundation::UserDefaults::standard().set(AppGeneral::getShakeTag(), true);
  setAutomaticallyAdjustsScrollViewInsets(false);
}

void ShakeVC::makeShakeSound() {
  // Released first so that a repeated call does not leave the earlier sound loaded; on the first
  // call the id is still kNoSystemSound.
  media::SystemSound::dispose(soundID_);
  soundID_ = media::SystemSound::create(foundation::Bundle::main().pathForResource("dance", "mp3"));
}

void ShakeVC::setViewFrames() {
  const auto [width, height] = ui::Screen::main().bounds().size;
  scroView_->setBackgroundColor(ui::Color::hex("fd1513"));
  scroView_->setFrame({0, 64, width, height - 64});
  // The parts below hang on the picture's bottom edge. On a 320 by 568 screen the picture is 290
  // by about 288.3 and ends at 318.3, so the coin starts at 338.3 and the text at 390.3.
  imgBg_->setFrame({15, 30, width - 30, (width - 30) * 513 / 516});
  imgShakeCoin_->setFrame({(width - 102) / 2, imgBg_->frame().maxY() + 20, 102, 32});
  const double textHeight = AppGeneral::sizeAutoline(labelType_->text(), kShakeTextFontSize, width - 20);
  labelType_->setFrame({10, imgShakeCoin_->frame().maxY() + 20, width - 20, textHeight});
  // At least 5 points taller than the screen, so the page scrolls even when everything fits: 573
  // against a visible 504 on a 568 point screen.
  scroView_->setContentSize({width, std::max(height + 5, labelType_->frame().maxY() + 20)});
}

void ShakeVC::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) {
    navigation->navigationBar().setBackgroundImage(ui::Image::named("shake_head"));
  }
}

void ShakeVC::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  becomeFirstResponder();
}

void ShakeVC::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (auto navigation = navigationController()) {
    // The bar belongs to the navigation controller, not to this screen, so the picture set in
    // viewWillAppear has to be replaced on leaving.
    navigation->navigationBar().setBackgroundImage(ui::Image::named("nav_head.png"));
  }
}

void ShakeVC::motionEnded(ui::EventSubtype motion, const ui::MotionEvent&) {
  // Tests the window and not just the pointer, because closing a panel leaves shakeView_ set. A
  // panel still fading out counts as open.
  if (shakeView_ && shakeView_->window()) return;
  if (motion != ui::EventSubtype::MotionShake || isRequest_) return;
  if (shakeView_) shakeView_->removeFromSuperview();
  media::SystemSound::play(soundID_);
  // The bounds are single precision, as the platform's rotation values are.
  const double tilt = static_cast<float>(std::numbers::pi / 32);
  auto wobble = foundation::make<ui::BasicAnimation>("transform.rotation.z");
  wobble->fromValue = -tilt;
  wobble->toValue = tilt;
  wobble->duration = 0.1;
  wobble->autoreverses = true;
  wobble->repeatCount = 5;
  imgBg_->layer().addAnimation(wobble, kWobbleKey);
  // Raised before the request goes out, so that the answer, which lowers it, cannot come first.
  isRequest_ = true;
  getNie();
}

// The request keeps the screen: an answer that comes after the user has left still shows its
// panel over whatever screen is current.
void ShakeVC::getNie() {
  auto screen = self<ShakeVC>();
  NetWorkConnect::manager()->postDataWith(
      foundation::Value::object(), kShakePath,
      [screen](const foundation::Value& reply, const auto&) { screen->onShake(reply); });
}

// A failed request comes with no reply: like any other refusal without a message, nothing
// shows and the user may shake again. The shake sound stays for later shakes, whatever was
// won.
void ShakeVC::onShake(const foundation::Value& reply) {
  const std::int64_t result = replyResult(reply);
  const std::string msg = replyMessage(reply);
  if (result == kNoShakesLeft) {
    auto alert =
        foundation::make<ui::AlertView>("", msg.empty() ? kShakeLimitText : msg, std::weak_ptr<ui::AlertViewDelegate>(),
                                        "我知道了", std::vector<std::string>{});
    alert->show();
  } else if (result == kResultSuccess) {
    shakeView_ = ShowShakeCoinView::ShowShakeCoin(reply);
    // The panel is null without a key window, and only a coupon panel has a btnBottom.
    if (shakeView_ && shakeView_->btnBottom()) {
      shakeView_->btnBottom()->addTarget(weakSelf<ShakeVC>(), &ShakeVC::btnChargeClicked,
                                         ui::ControlEvent::TouchUpInside);
    }
  } else {
    AppGeneral::showMessage(msg, 0.4);
  }
  isRequest_ = false;
}

void ShakeVC::btnChargeClicked() {
  // The panel lies on the window, above the navigation stack, so left open it would cover the
  // store.
  if (shakeView_) shakeView_->hiddenShareView();
  shell::pushScreenNamed(*this, kCoinStoreScreen);
}
