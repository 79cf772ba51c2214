/*
 * Builds the random-call tab, asks once for the pairs in a call and opens a call when the slider
 * reports a sex. viewDidLoad sends the request first and then builds the views; the reply stores
 * the pairs and passes them to the flipping list. A choice on the slider goes to callSomeOne,
 * which pushes the call screen only after the login check. The callbacks hold the screen weakly,
 * so a late answer finds it gone and does nothing more.
 */
#include "app/calls/PhoneVC.h"

#include "app/calls/InCallMD.h"
#include "app/calls/PhoneListView.h"
#include "app/calls/SliderSelectView.h"
#include "app/calls/VoipCallController.h"
#include "app/shell/links/AccountLink.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace {

constexpr const char* kPhoneTitle = "匿名随机电话";
constexpr const char* kPhoneSliderText = "找到同一时间的她（他）";
constexpr double kPhoneLabelFontSize = 17;
constexpr double kPhoneListTop = 64;
constexpr double kPhoneSliderGap = 10;
// The gap of 10 above the slider plus the slider's height of 70, so the container ends at the
// slider's lower edge. Change it together with kPhoneSliderGap or kSliderHeight.
constexpr double kPhoneContainerExtra = 80;

}  // namespace

void PhoneVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  setBackgroundImg();
  setNavStaus(1, kPhoneTitle, false);
  getList();
  setSliderView();
}

void PhoneVC::viewWillAppear(bool animated) {
  BaseTableViewController::viewWillAppear(animated);
  ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent, false);
}

void PhoneVC::getList() {
  HYActivityIndicator::startActivityAnimation(*view());
  std::weak_ptr<PhoneVC> weak = weakSelf<PhoneVC>();
  NetWorkConnect::manager()->postDataWith(foundation::Value::object(), kInCallListPath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            // Comes before the weak check, so the indicator stops
                                            // even when the screen is already gone.
                                            HYActivityIndicator::stopActivityAnimation();
                                            auto screen = weak.lock();
                                            if (!screen) return;
                                            auto model = InCallMD::modelObjectWithDictionary(reply);
                                            // On a refusal pairs_ stays empty, and the list is
                                            // still set up with it, which leaves its rows empty.
                                            if (resultCode(model->result()) == kResultSuccess) screen->pairs_ = model->chatingList();
                                            if (screen->phoneList_) screen->phoneList_->setupViews(screen->pairs_);
                                          });
}

void PhoneVC::setSliderView() {
  const ui::Rect screenBounds = ui::Screen::main().bounds();
  const double width = screenBounds.width();
  const double height = screenBounds.height();
  const ui::Font font = ui::Font::system(kPhoneLabelFontSize);

  auto label = foundation::make<ui::Label>(ui::Rect{0, 0, width, font.lineHeight()});
  label->setFont(font);
  label->setText(kPhoneSliderText);
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setTextColor(ui::Color::hex("ffe5b2"));
  sliderContainer_ = foundation::make<ui::View>(ui::Rect{0, 0, width, label->frame().height() + kPhoneContainerExtra});

  std::weak_ptr<PhoneVC> weak = weakSelf<PhoneVC>();
  slider_ = foundation::make<SliderSelectView>(
      ui::Rect{(width - kSliderWidth) / 2, label->frame().maxY() + kPhoneSliderGap, kSliderWidth, kSliderHeight},
      [weak](int sex) {
        if (auto screen = weak.lock()) screen->callSomeOne(sex);
      });
  sliderContainer_->addSubview(label);
  sliderContainer_->addSubview(slider_);

  // Uses the list's own limit so that the height fits its row count: 3 rows in 210 pt or 5 in 350
  // pt, 70 pt a row. A screen of exactly 568 gets the tall list.
  const double listHeight = height < PhoneListView::kTallScreen ? kShortListHeight : kTallListHeight;
  phoneList_ = foundation::make<PhoneListView>(ui::Rect{0, kPhoneListTop, width, listHeight});
  view()->addSubview(phoneList_);

  view()->addSubview(sliderContainer_);
  const double listBottom = phoneList_->frame().maxY();
  // Centres the container between the list and the bottom band. On a screen 568 high the list ends
  // at 64 + 350 = 414, 568 - 414 - 50 = 104 remain, and the centre lies at 414 + 52 = 466.
  sliderContainer_->setCenter({sliderContainer_->center().x, listBottom + (height - listBottom - kBottomBand) / 2});
}

void PhoneVC::callSomeOne(int sex) {
  std::weak_ptr<PhoneVC> weak = weakSelf<PhoneVC>();
  AccountLink::current()->logInStateCheck(*this, [weak, sex](bool loggedIn) {
    auto screen = weak.lock();
    if (!loggedIn || !screen) return;
    auto navigation = screen->navigationController();
    if (!navigation) return;
    auto call = foundation::make<VoipCallController>();
    call->initWithcallSex(sex);
    // Must be set before the push, because the push is what hides the bar.
    call->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(call, true);
  });
}
