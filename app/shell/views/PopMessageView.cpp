/*
 * Decides whether a remotely configured popup is due and shows it as a card that slides down into
 * the key window. PopViewClicked checks the conditions and passes the settings to
 * GetPopViewWithModel, which attaches the popup and has createButtons build the card, start the
 * slide and record the showing. A tap on the picture ends in hiddenShareView, which slides the
 * card back out and removes the popup. The popup is found again by its tag in the window, so no
 * pointer to it is stored here.
 */
#include "app/shell/links/NamedScreens.h"
#include "app/shell/views/PopMessageView.h"

#include "app/shell/links/AccountLink.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/screens/CusTabBarController.h"
#include "app/shell/models/UserModel.h"
#include "app/shell/categories/View+AddLayer.h"
#include "platform/base/date.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/remote_config.h"
#include "platform/ui/application.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/web_image.h"
#include "platform/ui/window.h"

namespace {

constexpr double kPopSecondsPerDay = 86400;
constexpr double kPopCloseSide = 40;

bool popIsDue(const OnLineMD& settings) {
  const auto last = foundation::UserDefaults::standard().dateFor(PopMessageView::kLastShownKey);
  // Without a stored date the popup is due at once. With day() at 2, more than 172800 seconds must
  // have passed since the last showing.
  return !last || foundation::Date::now().timeIntervalSince(*last) > static_cast<double>(settings.day()) * kPopSecondsPerDay;
}

}  // namespace

std::shared_ptr<PopMessageView> PopMessageView::PopViewClicked(Clicked clicked) {
  // An earlier popup is taken down first, even when the checks below then refuse a new one.
  RemovePopView();
  const auto json = AppGeneral::dictionaryWithJsonString(services::RemoteConfig::shared().value(kConfigName));
  // Configuration text that gives no dictionary is replaced by an empty value, so the model is
  // built from that instead.
  auto settings = OnLineMD::modelObjectWithDictionary(json.value_or(foundation::Value()));
  if (settings->isopen() != 1) return nullptr;
  // A closeVersion equal to the running app's version keeps the popup off in that version.
  const bool allowed = popIsDue(*settings) && AppGeneral::closeVersion() != foundation::Bundle::main().shortVersion();
  // Login matters only when the settings ask for it; with isNeedLogin() at 0 the popup is shown to
  // logged-out users too.
  if (!allowed || (settings->isNeedLogin() != 0 && !UserModel::logInState())) return nullptr;
  return GetPopViewWithModel(std::move(settings), std::move(clicked));
}

std::shared_ptr<PopMessageView> PopMessageView::GetPopViewWithModel(std::shared_ptr<OnLineMD> model, Clicked clicked) {
  auto window = ui::Application::shared().keyWindow();
  if (!window) return nullptr;
  RemovePopView();
  const double side = window->bounds().width() - 30;
  auto pop = foundation::make<PopMessageView>(window->bounds());
  // The card waits one full side above the window: a window 375 wide gives a side of 345 and a y
  // of -345. hiddenShareView sends it back to the same place.
  pop->hiddenFrame_ = {15, -side, side, side};
  window->addSubview(pop);
  window->bringSubviewToFront(pop.get());
  pop->setTag(kPopTag);
  pop->clicked_ = std::move(clicked);
  pop->onLineMD_ = std::move(model);
  // Must come last, as it reads the hidden frame and the model set above.
  pop->createButtons();
  return pop;
}

void PopMessageView::RemovePopView() {
  auto window = ui::Application::shared().keyWindow();
  if (!window) return;
  if (auto old = window->viewWithTag(kPopTag)) old->removeFromSuperview();
}

void PopMessageView::createButtons() {
  // Dropping the previous card first keeps a repeated call from stacking two.
  if (viewBottom_) viewBottom_->removeFromSuperview();
  viewBottom_ = foundation::make<ui::View>(hiddenFrame_);
  viewBottom_->setBackgroundColor(ui::Color::white());
  ViewAddLayer::addlayerRadius(*viewBottom_, 5);
  addSubview(viewBottom_);

  const double side = hiddenFrame_.width();
  buttonBg_ = foundation::make<ui::Button>(ui::Rect{0, 0, side, side});
  buttonBg_->addTarget(weakSelf<PopMessageView>(), &PopMessageView::btnClicked, ui::ControlEvent::TouchUpInside);
  ui::WebImage::setBackgroundImage(*buttonBg_, onLineMD_ ? onLineMD_->imgUrl() : "", ui::Image::named("logo"));
  viewBottom_->addSubview(buttonBg_);

  // On a card 345 wide the close button spans 295 to 335, leaving 10 points to the right edge. It
  // is added after the picture button, so it lies on top and gets its own taps.
  buttonClose_ = foundation::make<ui::Button>(ui::Rect{side - 50, 0, kPopCloseSide, kPopCloseSide});
  buttonClose_->setImage(ui::Image::named("pop_close"));
  buttonClose_->addTarget(weakSelf<PopMessageView>(), &PopMessageView::tapClicked, ui::ControlEvent::TouchUpInside);
  viewBottom_->addSubview(buttonClose_);

  // Held weakly, so the block does nothing if the card is gone by the time it runs.
  std::weak_ptr<ui::View> card = viewBottom_;
  ui::View::animate(kSlideDuration, [card, side] {
    if (auto view = card.lock()) {
      view->setAlpha(1);
      view->setFrame({15, kCardTop, side, side});
    }
  });
  // Called by hand because a view made in code is not loaded from a layout; it adds the dimmed
  // backdrop and the tap on it.
  awakeFromNib();
  auto& defaults = foundation::UserDefaults::standard();
  // The date is stored when the popup is shown, not when it is closed, so the waiting time runs
  // from here however the user leaves it. A direct call of GetPopViewWithModel restarts it too.
  defaults.set(kLastShownKey, foundation::makeDate(foundation::Date::now()));
  defaults.synchronize();
}

void PopMessageView::awakeFromNib() {
  setBackgroundColor(ui::Color::black().withAlpha(0.5));
  auto tap = foundation::make<ui::TapGestureRecognizer>();
  tap->addTarget(weakSelf<PopMessageView>(), &PopMessageView::tapClicked);
  addGestureRecognizer(tap);
}

void PopMessageView::btnClicked() {
  // A missing model counts as type 0. Types 1 and 2 open a page of the app and skip the caller's
  // block; other types pass tourl() to the block if one is set. The popup closes in every case.
  const std::int64_t type = onLineMD_ ? onLineMD_->vcType() : 0;
  if (type == 1 || type == 2) {
    openPaidPage(type == 1 ? "VipDetaildVC" : "MakeMoneyVC");
  } else if (clicked_) {
    clicked_(onLineMD_ ? onLineMD_->tourl() : "");
  }
  hiddenShareView();
}

// Paid pages open on the selected tab once the user is known; from the login screen a tap only
// closes the popup.
void PopMessageView::openPaidPage(const char* screenClass) {
  auto tabs = AppGeneral::rootTabBar();
  if (!tabs) return;
  auto selected = tabs->selectedViewController();
  if (!selected) return;
  const auto& presented = selected->presentedViewController();
  // Does nothing when that very page is already presented over the selected tab.
  if (presented && presented->className() == std::string_view(screenClass)) return;
  // The login answer may arrive after the tab has gone, so the callback holds it weakly, and it
  // keeps its own copy of the class name.
  std::weak_ptr<ui::ViewController> weakTab = selected;
  const std::string name = screenClass;
  AccountLink::current()->logInStateCheck(*selected, [weakTab, name](bool loggedIn) {
    auto tab = weakTab.lock();
    if (!loggedIn || !tab) return;
    // The tab may be a navigation controller itself or sit inside one; with neither, no page
    // opens.
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tab);
    if (!navigation) navigation = tab->navigationController();
    if (navigation) shell::pushHidingTabBar(*navigation, shell::makeScreen(name));
  });
}

void PopMessageView::hiddenShareView() {
  // The window keeps the popup alive during the slide, so the blocks need only weak references and
  // do nothing if it is removed sooner.
  std::weak_ptr<PopMessageView> weak = weakSelf<PopMessageView>();
  ui::View::animate(
      kSlideDuration,
      [weak] {
        auto pop = weak.lock();
        if (!pop) return;
        if (pop->viewBottom_) pop->viewBottom_->setFrame(pop->hiddenFrame_);
        pop->setAlpha(0);
      },
      [weak](bool) {
        // This strong reference keeps the popup alive through its own removal, which may drop the
        // last other one.
        auto pop = weak.lock();
        if (!pop) return;
        pop->setAlpha(0);
        pop->removeFromSuperview();
      });
}

// Makes a tile with a square button as wide as the frame and the title in what is left below: 60
// by 80 gives a 60 by 60 button and a label 20 high. The frame must therefore be taller than wide
// for the title to have room. Tile and button share the tag, while the label's is fixed at 10, so
// a caller's tag of 10 would match all three.
std::shared_ptr<ui::View> PopMessageView::messageView(ui::Rect frame, const std::string& title, int tag,
                                                      const std::string& imgName) {
  auto tile = foundation::make<ui::View>(frame);
  tile->setTag(tag);
  auto button = foundation::make<ui::Button>(ui::Rect{0, 0, frame.width(), frame.width()});
  button->setImage(ui::Image::named(imgName));
  button->setTag(tag);
  button->addTarget(weakSelf<PopMessageView>(), &PopMessageView::btnClicked, ui::ControlEvent::TouchUpInside);
  tile->addSubview(button);
  auto label = foundation::make<ui::Label>(ui::Rect{0, frame.width(), frame.width(), frame.height() - frame.width()});
  label->setText(title);
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setFont(ui::Font::system(14));
  label->setTextColor(ui::Color::rgb(75, 78, 82));
  label->setTag(10);
  tile->addSubview(label);
  return tile;
}
