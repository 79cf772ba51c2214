/*
 * Gives screens their shared look and behaviour: a styled navigation bar with a title label and
 * buttons, the back action, a photo pager opened from thumbnails and a timed progress dialog. One
 * title label is created on the first titled setNavStaus call, and later title calls only change
 * its text and refit it. Opening the pager sets isShow_ and disables the left bar item, and the
 * single-tap handler undoes both, so those two states have to change together. The progress dialog
 * is driven by a repeating timer that holds the screen and its HUD weakly and clears hud_ when
 * that HUD's run ends.
 */
#include "app/shell/screens/BaseViewController.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "app/shell/links/AccountLink.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/views/CyHudView.h"
#include "app/shell/links/PhotoPager.h"
#include "platform/base/timer.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kBackButtonSide = 35;
constexpr double kItemHeight = 40;
// Sets the button's font and also measures its title in itemButton, so the width follows the font
// size.
constexpr double kItemFontSize = 15;
// Sets the label's font and also measures its text in fitTitleLabel; separate values would cut the
// title or leave it off centre.
constexpr double kTitleFontSize = 20;
constexpr double kTitleHeight = 30;
constexpr double kPagerCloseDuration = 0.3;

// The roots of the tabs: each answers the edge-swipe gesture for its whole stack.
constexpr std::array<std::string_view, 6> kTabRoots = {"HomeVC",       "RankingVC", "TelephoneBookVC",
                                                       "MessageVC",    "UserCenterVC", "FindVC"};
// Call screens cannot be swiped away.
constexpr std::array<std::string_view, 2> kCallScreens = {"VoipIncomingViewController", "VoipCallController"};

template <size_t N>
bool isOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  // string_view equality compares characters, so a class name matches only when it is spelled
  // exactly as in the table. Renaming a listed screen class means changing its entry too.
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The pager shows its thumbnail picture again in place of its pages.
void letGo(PhotoPager& pager) {
  // The pager's view stays in the hierarchy and only turns clear, so the screen beneath shows
  // through while a closing animation can still run. The caller removes the view afterwards.
  pager.pagerView()->setBackgroundColor(ui::Color::clear());
  if (const auto& original = pager.ori_imageView()) original->setAlpha(1);
  if (const auto& pages = pager.pageViewController()) pages->view()->setAlpha(0);
}

}  // namespace

// The notification centre is given a bare pointer to this screen, so any registration has to go
// before the memory does.
BaseViewController::~BaseViewController() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

void BaseViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::hex("f2f2f2"));
  CyHudView::stopShareView();
}

void BaseViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (isFirsrCtrl()) {
    if (auto navigation = navigationController()) {
      // Set again at each appearance, and only by tab roots. The delegate is weak, so the
      // recognizer does not keep the screen alive.
      navigation->interactivePopGestureRecognizer()->setDelegate(weakSelf<BaseViewController>());
    }
  }
  ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent, animated);
  AppGeneral::addNotice();
}

void BaseViewController::touchesBegan(const ui::Touch&) { view()->endEditing(true); }

bool BaseViewController::shouldBegin(ui::GestureRecognizer& gesture) {
  auto navigation = navigationController();
  // Only the navigation controller's own pop gesture is restricted. Comparing addresses picks it
  // out from other recognizers that may use this screen as their delegate.
  if (!navigation || &gesture != navigation->interactivePopGestureRecognizer().get()) return true;
  const auto& stack = navigation->viewControllers();
  // The top of the stack is tested, not this screen, because the tab root answers for whatever is
  // pushed above it. With one screen there is nothing to pop, so the swipe is refused; with a root
  // and an ordinary screen it begins; with a call screen on top it is refused.
  return stack.size() >= 2 && !isOneOf(stack.back()->className(), kCallScreens);
}

bool BaseViewController::isFirsrCtrl() const { return isOneOf(className(), kTabRoots); }

void BaseViewController::setNavStaus(int style) {
  if (auto navigation = navigationController()) {
    ui::NavigationBar& bar = navigation->navigationBar();
    bar.setBackgroundImage(ui::Image::named(style == 1 ? "nav_head.png" : "alpha_0.png"));
    bar.setShadowImage(foundation::make<ui::Image>(ui::Size{}, 1));
    bar.setTranslucent(true);
  }
  // Outside the check above, so the layout also extends under the bars when the screen has no
  // navigation controller yet.
  setEdgesForExtendedLayout(ui::RectEdge::All);
}

void BaseViewController::setNavStaus(int style, const std::string& title, bool needBackButton) {
  setNavStaus(style);
  // The label is built once and reused, so calling this again with another title keeps the same
  // view and changes only its text, colour and width.
  if (!labelTitle_) {
    labelTitle_ = foundation::make<ui::Label>(ui::Rect{0, 0, 200, kTitleHeight});
    labelTitle_->setBackgroundColor(ui::Color::clear());
    labelTitle_->setTextAlignment(ui::TextAlignment::Center);
    labelTitle_->setFont(ui::Font::named("Arial Rounded MT Bold", kTitleFontSize));
  }
  labelTitle_->setText(title);
  labelTitle_->setTextColor(ui::Color::white());
  // Must follow setText, since the width is measured from the text the label holds at that moment.
  fitTitleLabel();
  navigationItem().setTitleView(labelTitle_);
  if (needBackButton) setLeftNavBtn(style);
}

// A later title is sized as the first was: a label kept at the first title's width would cut
// a longer one (a chat opened with no title yet would show none).
void BaseViewController::changeTitle(const std::string& title) {
  // Without a label there is nothing to retitle, and fitTitleLabel dereferences it without a check
  // of its own.
  if (!labelTitle_) return;
  labelTitle_->setText(title);
  fitTitleLabel();
}

void BaseViewController::changeTitleWithColor(const ui::AttributedString& title) {
  if (!labelTitle_) return;
  labelTitle_->setAttributedText(title);
  fitTitleLabel();
}

void BaseViewController::fitTitleLabel() {
  // Needs labelTitle_ to exist; each caller either creates it or returns early first. The height
  // stays fixed and only the width follows the text.
  labelTitle_->setFrame({0, 0, AppGeneral::getTextWidth(labelTitle_->text(), kTitleFontSize), kTitleHeight});
}

// The style argument is ignored: the same white arrow button is built for each style.
void BaseViewController::setLeftNavBtn(int) {
  auto button = foundation::make<ui::Button>(ui::Rect{0, 0, kBackButtonSide, kBackButtonSide});
  button->setImage(ui::Image::named("button_return_alpha0"));
  // The arrow sits at the bar's edge.
  button->setImageEdgeInsets({0, -23, 0, 0});
  button->setTitleColor(ui::Color::white());
  button->titleLabel().setFont(ui::Font::boldSystem(17));
  // btnLeftClicked is virtual, so the tap reaches a subclass's override, as in WebviewDetailsVC,
  // which first goes back inside its page. The weak target avoids a cycle from screen to bar item
  // to button and back to the screen.
  button->addTarget(weakSelf<BaseViewController>(), &BaseViewController::btnLeftClicked, ui::ControlEvent::TouchUpInside);
  navigationItem().setLeftBarButtonItem(foundation::make<ui::BarButtonItem>(button));
}

std::shared_ptr<ui::Button> BaseViewController::itemButton(const std::string& title, const std::string& imageName,
                                                           bool imageItem) {
  auto button = foundation::make<ui::Button>(ui::Rect{0, 0, kItemHeight, kItemHeight});
  // The title wins over the image. A measured title of 30 gives a width of 35; without a title, an
  // image 24 wide gives 34, or 40 when imageItem is set. With neither, the button stays an empty
  // 40 x 40.
  double width = kItemHeight;
  if (!title.empty()) {
    width = AppGeneral::getTextWidth(title, kItemFontSize) + 5;
    button->setTitle(title);
    button->setTitleColor(ui::Color::white());
    button->titleLabel().setFont(ui::Font::boldSystem(kItemFontSize));
  } else if (!imageName.empty()) {
    auto image = ui::Image::named(imageName);
    // An image that cannot be loaded counts as 0 wide, which leaves a button 10 wide instead of a
    // null dereference.
    if (!imageItem) width = (image ? image->size().width : 0) + 10;
    button->setImage(std::move(image));
  }
  // The width is known only after the title or image has been examined, so the frame given at
  // construction is replaced here.
  button->setFrame({0, 0, width, kItemHeight});
  if (imageItem) button->setTag(kImageItemTag);
  return button;
}

std::shared_ptr<ui::Button> BaseViewController::imagePairButton(const std::string& highlighted,
                                                                const std::string& normal) {
  auto button = foundation::make<ui::Button>(ui::Rect{0, 0, kBackButtonSide, kBackButtonSide});
  button->setImage(ui::Image::named(normal), ui::ControlState::Normal);
  button->setImage(ui::Image::named(highlighted), ui::ControlState::Highlighted);
  return button;
}

void BaseViewController::placeItemButton(const std::shared_ptr<ui::Button>& button, bool left) {
  // The content is pushed towards the outer edge of its side, so a button wider than its picture
  // still lines up with the bar's end.
  button->setContentHorizontalAlignment(left ? ui::ContentHorizontalAlignment::Left
                                             : ui::ContentHorizontalAlignment::Right);
  auto item = foundation::make<ui::BarButtonItem>(button);
  if (left) {
    navigationItem().setLeftBarButtonItem(std::move(item));
  } else {
    navigationItem().setRightBarButtonItem(std::move(item));
  }
}

void BaseViewController::btnLeftClicked() {
  // Popping or dismissing may drop the last owner of this screen, so a strong reference is held
  // until the method returns.
  auto keepAlive = self<BaseViewController>();
  const auto& root = view();
  while (!root->subviews().empty()) root->subviews().back()->removeFromSuperview();
  // Emptying this screen's view covers only its own children, so a pager shown elsewhere is closed
  // separately, without the closing animation.
  if (pagePhotoController_) {
    letGo(*pagePhotoController_);
    pagePhotoController_->pagerView()->removeFromSuperview();
  }
  auto navigation = navigationController();
  // With two or more screens the top one is popped. A lone root cannot be popped, so its
  // navigation controller is dismissed instead, and a screen without one dismisses itself.
  if (navigation && navigation->viewControllers().size() >= 2) {
    navigation->popViewController(true);
  } else if (navigation) {
    navigation->dismissViewController(true);
  } else {
    dismissViewController(true);
  }
}

void BaseViewController::goBack() {
  // Unlike btnLeftClicked, this leaves the subviews and the pager alone, never dismisses, and does
  // nothing without a navigation controller.
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void BaseViewController::setBackgroundImg() {
  auto background = foundation::make<ui::ImageView>(ui::Screen::main().bounds());
  background->setImage(ui::Image::named("background.jpg"));
  view()->insertSubview(std::move(background), 0);
}

void BaseViewController::setLeftItemEnabled(bool enabled) {
  // A screen without a left item, such as one that never asked for a back button, is left as it
  // is.
  if (auto item = navigationItem().leftBarButtonItem()) item->setEnabled(enabled);
}

void BaseViewController::showImgWithDic(const PhotoDic& dic) {
  setLeftItemEnabled(false);
  // A second tap on a thumbnail while the pager is up must not open another one. The flag is
  // cleared when the pager closes or fails to open.
  if (isShow_) return;
  isShow_ = true;
  std::vector<std::string> frames;
  std::vector<std::shared_ptr<ui::Image>> pictures;
  for (const auto& source : dic.imageViews) {
    // A null thumbnail is skipped before either list grows, so frames and pictures keep matching
    // indexes.
    if (!source) continue;
    const ui::View* holder = source->superview();
    // A view's frame is expressed in its superview's coordinates, so the conversion starts from
    // the superview; a view without one passes its frame on as it is.
    frames.push_back(ui::describe(holder ? holder->convertRectTo(source->frame(), nullptr) : source->frame()));
    if (auto* button = dynamic_cast<ui::Button*>(source.get())) {
      pictures.push_back(button->image(ui::ControlState::Normal));
    } else if (auto* imageView = dynamic_cast<ui::ImageView*>(source.get())) {
      pictures.push_back(imageView->image());
    } else {
      // A view of another kind still adds a null entry, otherwise the pictures after it would be
      // paired with the wrong frames.
      pictures.push_back(nullptr);
    }
  }
  pagePhotoController_ = AccountLink::current()->showPhotoPager(*this, dic.imageURLs, std::move(frames),
                                                               std::move(pictures), dic.currentIndex);
  // Without the account screens no pager opens, and no tap would ever close it.
  if (!pagePhotoController_) {
    isShow_ = false;
    setLeftItemEnabled(true);
  }
}

void BaseViewController::didRecognizeSingleTapWithNotification(const foundation::Notification&) {
  if (auto pager = pagePhotoController_) {
    letGo(*pager);
    auto original = pager->ori_imageView();
    auto label = pager->labelCurrent();
    const ui::Rect thumbnail = ui::rectFromString(pager->ori_frame());
    // The blocks own copies of the pointers, so the views outlive the animation even if the screen
    // goes or a new pager replaces this one. The completion then removes exactly the pager that
    // was closing.
    ui::View::animate(
        kPagerCloseDuration,
        [label, original, thumbnail] {
          if (label) label->setHidden(true);
          if (original) original->setFrame(thumbnail);
        },
        [pager](bool) { pager->pagerView()->removeFromSuperview(); });
  }
  // Runs outside the completion block and also when there was no pager, so the left item and the
  // flag recover in either case.
  setLeftItemEnabled(true);
  isShow_ = false;
  // Drops only the single-tap registration; other notifications this screen observes stay
  // registered.
  foundation::NotificationCenter::defaultCenter().removeObserver(this, kPhotoViewDidRecognizeSingleTapNotification);
}

void BaseViewController::removeProgressDialog() {
  // The exchange empties hud_ before the view is removed, so a second call finds null and does
  // nothing.
  if (auto shown = std::exchange(hud_, nullptr)) shown->removeFromSuperview();
}

void BaseViewController::showProgressDialog(const std::string& text) {
  auto hud = ui::ProgressHud::show(*view(), true);
  hud->setMode(ui::ProgressHudMode::Indeterminate);
  hud->setLabelText(text);
  hud_ = hud;
  // The platform's HUD counts in single precision: 0.01 added 101 times passes 1 (30.3 s).
  // Counting on the main loop's clock sets the same progress at the same times as a
  // background step would, without a thread that sleeps.
  auto progress = std::make_shared<float>(0.01f);
  hud->setProgress(*progress);
  std::weak_ptr<BaseViewController> weakScreen = weakSelf<BaseViewController>();
  std::weak_ptr<ui::ProgressHud> weakHud = hud;
  // Holds only weak references to the screen and the HUD, so a running timer keeps neither alive.
  // Once the HUD has been released, the next tick stops the timer.
  foundation::Timer::scheduled(kProgressStepInterval, true, [progress, weakScreen, weakHud](foundation::Timer& timer) {
    auto shown = weakHud.lock();
    if (*progress < 1.0f && shown) {
      *progress += 0.01f;
      shown->setProgress(*progress);
      return;
    }
    timer.invalidate();
    if (shown) shown->removeFromSuperview();
    // If a newer dialog has replaced this one, hud_ points to that one and must survive; only the
    // HUD this timer belongs to is forgotten.
    if (auto screen = weakScreen.lock(); screen && screen->hud_ == shown) screen->hud_.reset();
  });
}
