// The actions of another user's page: the bottom bar, follow, contact, gifts, guards and the
// menu.
#include <optional>

#include "app/account/person/FeedBackViewController.h"
#include "app/account/login/LoginViewController.h"
#include "app/account/person/PersonDetailVC.h"
#include "app/shell/models/GiftItems.h"
#include "app/shell/models/GuardMD.h"
#include "app/shell/views/cells/PersonCell.h"
#include "app/shell/views/ShowGiftView.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/links/ChatLink.h"
#include "app/shell/links/ChatScreen.h"
#include "app/shell/views/CoinNotEnough.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/views/ShowGuardView.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/notification_center.h"
#include "platform/services/analytics.h"
#include "platform/ui/button.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace {

using foundation::Value;

constexpr double kPersonToast = 0.3;
constexpr double kGiftFailureToast = 0.4;
constexpr double kBarSeparatorWidth = 1.5;
constexpr const char* kReportTitle = "举报";
constexpr const char* kUnfollowTitle = "取消关注";
constexpr const char* kMessageChangedNotification = "KNOTIFICATION_onMesssageChanged";

std::shared_ptr<ui::Button> barButton(ui::Rect frame) {
  auto button = foundation::make<ui::Button>(frame);
  button->setBackgroundImage(ui::Image::named("hong"));
  button->titleLabel().setFont(ui::Font::named("Helvetica-Bold", 15));
  button->setTitleColor(ui::Color::white());
  return button;
}

std::shared_ptr<ui::ImageView> barSeparator(double x) {
  auto line = foundation::make<ui::ImageView>(ui::Rect{x, 0, kBarSeparatorWidth, PersonDetailVC::kBarHeight});
  line->setImage(ui::Image::named("write"));
  return line;
}

}  // namespace

// Chooses the bar from the loaded profile, so personModel_ must be current before the call. The
// order of the tests matters: a disabled account gets the disabled bar even on one's own page.
// Someone already followed gets the contact button alone, as unfollowing is offered in the menu.
void PersonDetailVC::setBottomBtn() {
  if (personModel_->isDisabled()) {
    setBottomBtnsWithArray({kDisabledTitle}, true);
  } else if (isOwnPage()) {
    if (viewBottom_) viewBottom_->removeFromSuperview();
    viewBottom_.reset();
  } else if (personModel_->isFans()) {
    setBottomBtnsWithArray({kContactTitle}, false);
  } else {
    setBottomBtnsWithArray({kFollowTitle, kContactTitle}, false);
  }
}

void PersonDetailVC::setBottomBtnsWithArray(const std::vector<std::string>& titles, bool disabled) {
  // The bar is rebuilt from nothing on each call, so the old one has to leave the view first or
  // the two would overlap.
  if (viewBottom_) viewBottom_->removeFromSuperview();
  const double width = ui::Screen::main().bounds().width();
  viewBottom_ = foundation::make<ui::View>(
      ui::Rect{0, ui::Screen::main().bounds().height() - kBarHeight, width, kBarHeight});
  viewBottom_->setBackgroundColor(ui::Color::clear());
  // A disabled bar has no gift button, so its titles start at the left edge. On a screen 375 wide
  // its one title gets (375 - 0) / 1 = 375, the full width.
  const double left = disabled ? 0 : kGiftButtonWidth;
  if (!disabled) {
    auto gift = barButton({0, 0, kGiftButtonWidth, kBarHeight});
    gift->setImage(ui::Image::named("gift_send"));
    // The bar belongs to this page, so a strong pointer in the action would keep the page alive
    // through its own button.
    auto weak = weakSelf<PersonDetailVC>();
    gift->addAction([weak](ui::Control&) {
      if (auto self = weak.lock()) self->showGiftView(0);
    }, ui::ControlEvent::TouchUpInside);
    viewBottom_->addSubview(gift);
    viewBottom_->addSubview(barSeparator(kGiftButtonWidth));
  }
  const double each = (width - left) / static_cast<double>(titles.size());
  for (std::size_t i = 0; i < titles.size(); ++i) {
    auto button = barButton({left + each * static_cast<double>(i), 0, each, kBarHeight});
    button->setTitle(titles[i]);
    button->setTag(kBarButtonTag + static_cast<int>(i));
    button->addTarget(weakSelf<PersonDetailVC>(), &PersonDetailVC::barButtonClicked, ui::ControlEvent::TouchUpInside);
    viewBottom_->addSubview(button);
  }
  // Only a bar with two titles needs this line. It stands where the second button begins.
  if (titles.size() > 1) viewBottom_->addSubview(barSeparator(left + each));
  view()->addSubview(viewBottom_);
  view()->bringSubviewToFront(viewBottom_.get());
}

// The tag test picks out the titled buttons, which setBottomBtnsWithArray numbers upwards from
// kBarButtonTag. The result is empty when there is no bar.
std::vector<std::shared_ptr<ui::Button>> PersonDetailVC::barButtons() const {
  std::vector<std::shared_ptr<ui::Button>> buttons;
  if (!viewBottom_) return buttons;
  for (const auto& sub : viewBottom_->subviews()) {
    auto button = std::dynamic_pointer_cast<ui::Button>(sub);
    if (button && button->tag() >= kBarButtonTag) buttons.push_back(button);
  }
  return buttons;
}

// Goes by title because a tag does not identify the action: contact is kBarButtonTag + 1 beside
// the follow button, but kBarButtonTag when it stands alone.
void PersonDetailVC::barButtonClicked(ui::Button& sender) {
  const std::string title = sender.title();
  if (title == kFollowTitle) btnAddClicked();
  if (title == kContactTitle) buttonPhoneClicked();
}

// Runs a member without arguments once the login check reports a logged-in user. The page is held
// weakly while the check is pending, and nothing runs if it has gone or the login did not happen.
void PersonDetailVC::afterLogin(void (PersonDetailVC::*then)()) {
  std::weak_ptr<PersonDetailVC> weak = weakSelf<PersonDetailVC>();
  LoginViewController::LogInStateCheckWithCtrl(*this, [weak, then](bool loggedIn) {
    auto self = weak.lock();
    if (loggedIn && self) ((*self).*then)();
  });
}

// The menu's unfollow entry comes through here too, so the event counts both directions.
void PersonDetailVC::btnAddClicked() {
  services::Analytics::shared().event("FocusClicked");
  afterLogin(&PersonDetailVC::follow);
}

void PersonDetailVC::follow() {
  // Fixes the direction when the request is made: not followed yet sends type 1, already followed
  // sends type 0. The reply handler uses this captured value, since a profile reload may replace
  // personModel_ before the answer arrives.
  const bool following = !personModel_->isFans();
  HYActivityIndicator::startActivityAnimation(*view());
  NetWorkConnect::manager()->postDataWith(
      Value{{"user_id", userID_}, {"type", following ? 1 : 0}}, kFollowPath,
      [weak = weakSelf<PersonDetailVC>(), following](const Value& reply, const std::optional<net::Error>&) {
        auto self = weak.lock();
        if (!self || replyResult(reply) != kResultSuccess) return;
        AppGeneral::showMessage(following ? "关注成功" : "取消关注成功", kPersonToast);
        // The flag must change before setBottomBtn reads it. After a follow, the bar then drops
        // from follow and contact to contact alone.
        self->personModel_->setIsFans(following);
        self->setBottomBtn();
        foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshFriendList);
      });
}

void PersonDetailVC::buttonPhoneClicked() { afterLogin(&PersonDetailVC::toChat); }

// afterLogin takes members that return void, so this wraps openChat and drops its result.
void PersonDetailVC::toChat() { openChat(); }

// Brings up the chat with this user and returns it. A chat already in the navigation stack is
// reused by popping back to it, so the same conversation is not stacked twice. Returns null
// without a navigation controller, when no chat could be made, or on one's own page with no such
// chat in the stack.
std::shared_ptr<ChatScreen> PersonDetailVC::openChat() {
  auto navigation = navigationController();
  if (!navigation) return nullptr;
  for (const auto& screen : navigation->viewControllers()) {
    auto chat = std::dynamic_pointer_cast<ChatScreen>(screen);
    if (chat && chat->sessionId() == userID_) {
      navigation->popToViewController(screen.get(), true);
      return chat;
    }
  }
  if (isOwnPage()) return nullptr;
  auto screen = ChatScreen::make(userID_, personModel_->headImage(), personModel_->nickName(),
                                 static_cast<std::int64_t>(personModel_->sex()));
  if (!screen) return nullptr;
  navigation->pushViewController(screen, true);
  // ChatScreen::make hands back a screen that can be pushed. The cast recovers the chat side that
  // sendGiftMessage needs.
  return std::dynamic_pointer_cast<ChatScreen>(screen);
}

// The bar opens page 0, while the guard view passes the page it wants shown.
void PersonDetailVC::showGiftView(int page) {
  ShowGiftView::ShowGiftScroPage(page, [weak = weakSelf<PersonDetailVC>()](const auto& gift, std::int64_t count) {
    if (auto self = weak.lock()) self->giveGift(gift, count);
  });
}

void PersonDetailVC::giveGift(const std::shared_ptr<GiftItems>& gift, std::int64_t count) {
  if (!gift) return;
  HYActivityIndicator::startActivityAnimation(*view());
  NetWorkConnect::manager()->postDataWith(
      Value{{"user_id", personModel_->userId()},
            {"count", count},
            {"place", "3"},
            {"gift_id", gift->itemsIdentifier()}},
      kSendGiftPath,
      [weak = weakSelf<PersonDetailVC>(), gift, count](const Value& reply, const std::optional<net::Error>& error) {
        // Tested before the page is locked, so the user learns that the gift went unanswered even
        // after leaving this page.
        if (error) return CoinNotEnough::ShowGiftUnansweredAlert();
        auto self = weak.lock();
        if (!self) return;
        // Only a success goes on to the chat message. A shortage of coins gets its own alert, and
        // any other result shows the server's own text.
        const std::int64_t result = replyResult(reply);
        if (result == kResultSuccess) {
          self->sendGiftMessage(gift, count);
        } else if (result == kResultCoinsShort) {
          self->showCoin();
        } else {
          AppGeneral::showMessage(replyMessage(reply), kGiftFailureToast);
        }
      });
}

// The gift's message goes the chat's own road, from the chat the gift ends in: opening it logs in
// to the communication service, and the message waits for that login. Sent from here at once it
// would fail whenever no chat had logged in yet.
void PersonDetailVC::sendGiftMessage(const std::shared_ptr<GiftItems>& gift, std::int64_t count) {
  // This page observes the same notification, so its profile, album and guards are fetched again
  // after the gift.
  foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshUserDetails);
  std::weak_ptr<PersonDetailVC> weak = weakSelf<PersonDetailVC>();
  LoginViewController::LogInStateCheckWithCtrl(*this, [weak, gift, count](bool loggedIn) {
    auto self = weak.lock();
    if (!self) return;
    // openChat changes the navigation stack as a side effect, so it is called only for a logged-in
    // user.
    if (auto chat = loggedIn ? self->openChat() : nullptr) {
      chat->sendGiftMessage(gift, count);
      return;
    }
    // No chat to open: the message goes from here, and is stored failed should it fail.
    const std::string text = gift->giftMessageText(UserModel::sharedInstance()->userID(), count);
    auto message = ChatLink::current()->sendTextMessage(text, self->personModel_->userId(), UserModel::getUserData());
    foundation::NotificationCenter::defaultCenter().post(kMessageChangedNotification, {}, {}, message);
  });
}

// One alert is made on first use and then reused. The visibility test keeps several short-of-coins
// replies from showing it again while it is already up.
void PersonDetailVC::showCoin() {
  if (!alertCoin_) {
    alertCoin_ = foundation::make<ui::AlertView>("", kCoinShortText, weakSelf<PersonDetailVC>(), "取消",
                                                 std::vector<std::string>{});
  }
  if (!alertCoin_->isVisible()) alertCoin_->show();
}

void PersonDetailVC::btnGuardClicked() {
  services::Analytics::shared().event("GuardClicked");
  // Requires a successfully loaded profile, since a gift chosen from the guard view is addressed
  // with personModel_->userId().
  if (resultCode(personModel_->result()) != kResultSuccess) return;
  ShowGuardView::ShowGuardAngleViewWithModel(guardMD_, guardItem_, [weak = weakSelf<PersonDetailVC>()](int page) {
    if (auto self = weak.lock()) self->showGiftView(page);
  });
}

// The menu is built anew on each tap, so its entries follow the current blacklist and follow
// state. Unfollow appears only for someone followed, because follow() toggles and would otherwise
// do the opposite of what the entry says.
void PersonDetailVC::btnRightClicked() {
  std::vector<std::string> entries{kReportTitle, personModel_->isInMyblack() ? "移除黑名单" : "加入黑名单"};
  if (personModel_->isFans()) entries.emplace_back(kUnfollowTitle);
  menu_ = foundation::make<ui::ActionSheet>("", weakSelf<PersonDetailVC>(), "取消", "", entries);
  menu_->showInView(*view());
}

// Entries are told apart by title because the wording and number of entries vary. Both blacklist
// titles contain 黑, so one test catches them and the full title then decides: adding sends "1",
// removing sends "2". A changed title must still match these tests.
void PersonDetailVC::clickedButton(ui::ActionSheet& sheet, int buttonIndex) {
  const std::string title = sheet.buttonTitle(buttonIndex);
  if (buttonIndex == sheet.cancelButtonIndex()) return;
  if (title == kReportTitle) {
    afterLogin(&PersonDetailVC::toFeedBack);
  } else if (title.find("黑") != std::string::npos) {
    addBlack(title == "加入黑名单" ? "1" : "2");
  } else if (title.find("关注") != std::string::npos) {
    btnAddClicked();
  }
}

void PersonDetailVC::toFeedBack() {
  auto report = foundation::make<FeedBackViewController>();
  // Style and user id must be set before the push, because the report screen picks its title and
  // its limit of 1000 when its view loads.
  report->setUpStytle(FeedBackViewController::kReportStyle);
  report->setUserID(userID_);
  if (auto navigation = navigationController()) navigation->pushViewController(report, true);
}

// Repeats the login check of afterLogin, which can only run members without arguments, while this
// one has to carry the kind along.
void PersonDetailVC::addBlack(const std::string& kind) {
  std::weak_ptr<PersonDetailVC> weak = weakSelf<PersonDetailVC>();
  LoginViewController::LogInStateCheckWithCtrl(*this, [weak, kind](bool loggedIn) {
    auto self = weak.lock();
    if (loggedIn && self) self->postBlack(kind);
  });
}

void PersonDetailVC::postBlack(const std::string& kind) {
  HYActivityIndicator::startActivityAnimation(*view());
  NetWorkConnect::manager()->postDataWith(
      Value{{"kind", kind}, {"user_id", userID_}}, kBlackUserPath,
      [weak = weakSelf<PersonDetailVC>(), kind](const Value& reply, const std::optional<net::Error>&) {
        auto self = weak.lock();
        if (!self || replyResult(reply) != kResultSuccess) return;
        self->showAlert(kind == "1" ? "已加入黑名单" : "已移除黑名单");
        foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshBlackList);
        // Flips the flag so that the next menu offers the opposite entry.
        self->personModel_->setIsInMyblack(!self->personModel_->isInMyblack());
      });
}

// A plain notice with no delegate, so dismissing it triggers nothing on this page.
void PersonDetailVC::showAlert(const std::string& message) {
  alertNotice_ = foundation::make<ui::AlertView>("提示", message, std::weak_ptr<ui::AlertViewDelegate>{}, "我知道了",
                                                 std::vector<std::string>{});
  alertNotice_->show();
}
