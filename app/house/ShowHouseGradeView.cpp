/*
 * Shows how far a house has come towards its next level and offers two ways on, signing in or
 * paying coins. createBottomView draws placeholders and starts the panel sliding in,
 * getHouseDetail asks the server, and refreashMD overwrites the placeholders with the answer. The
 * sign-in button's title doubles as its state: getTitle derives it from HouseSignBook, a
 * one-second timer counts it down, and btnAsignClicked compares it with kSignInTitle before
 * reporting a sign-in. The panel carries out neither upgrade itself; it reports the choice through
 * callBack_ and closes, stopping the timer on the way out.
 */
#include "app/house/ShowHouseGradeView.h"

#include <algorithm>
#include <cmath>

#include "app/house/HouseSign.h"
#include "app/house/HousePopup.h"
#include "app/house/HouseSignBook.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/views/RedMarkup.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/format.h"
#include "platform/services/analytics.h"
#include "platform/ui/application.h"
#include "platform/ui/image_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"
#include "platform/ui/window.h"

namespace {

constexpr const char* kHouseSignInfoPath = "/velqo/housesigninfo";
const ui::Color kGradeCountColor = ui::Color::red();

// Counts arrive as doubles and are cut to whole numbers for display, so 2.9 reads as 2.
std::string gradeCountText(double count) { return foundation::format("签到 %ld 次", static_cast<long>(std::trunc(count))); }

// The markup colours the gathered part red: 30 and 100 give "经验值：30/100" with everything up to the
// slash in red. The caller passes the string through red_markup before showing it.
std::string gradeExperienceText(long gathered, long needed) {
  return foundation::format("<red>经验值：%ld/</red>%ld", gathered, needed);
}

// Turns an id into a number so that refreashMD can test for a partner id below 1.
std::int64_t gradeIdValue(const std::string& id) { return foundation::longLongValue(foundation::Value(id)); }

}  // namespace

// Covers a panel destroyed without hiddenShareView: the repeating timer is stopped and the
// container leaves whatever view still holds it.
ShowHouseGradeView::~ShowHouseGradeView() {
  if (timer_) timer_->invalidate();
  if (viewBottom_) viewBottom_->removeFromSuperview();
}

std::shared_ptr<ShowHouseGradeView> ShowHouseGradeView::ShowGradeViewWithModel(const std::string& houseID,
                                                                                CallBack callBack) {
  auto panel = house_popup::present<ShowHouseGradeView>(kPanelTag);
  if (!panel) return nullptr;
  // The block is stored before the buttons that call it are built.
  panel->callBack_ = std::move(callBack);
  panel->createBottomView(houseID);
  return panel;
}

void ShowHouseGradeView::awakeFromNib() { house_popup::dim(*this); }

std::shared_ptr<ui::Label> ShowHouseGradeView::labelWithFrame(ui::Rect frame) {
  auto label = foundation::make<ui::Label>(frame);
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setFont(ui::Font::system(15));
  return label;
}

std::shared_ptr<ui::Button> ShowHouseGradeView::buttonWithFrame(ui::Rect frame) { return foundation::make<ui::Button>(frame); }

// Lays the panel out from top to bottom, placing views by the bottom edge of the ones above, so
// the order of the blocks matters. The figures drawn here are placeholders until the server
// answers. A second call removes the earlier container first.
void ShowHouseGradeView::createBottomView(const std::string& houseID) {
  houseID_ = houseID;
  const ui::Size screen = ui::Screen::main().bounds().size;
  const double W = screen.width;
  if (viewBottom_) viewBottom_->removeFromSuperview();
  viewBottom_ = house_popup::container(*this, {W, 0, W, 0});
  const double P = house_popup::addTitle(*viewBottom_, "公寓升级");
  // The height of 122 is provisional; the box is stretched to fit below, once the last button has
  // its place.
  box_ = house_popup::addBox(*viewBottom_, {(W - kBoxWidth) / 2, P / 2, kBoxWidth, 122}, ui::Color::hex("fac78e"));

  labelExperience_ = foundation::make<ui::Label>(ui::Rect{10, P / 2 + 10, kBarWidth, ui::Font::system(14).lineHeight()});
  labelExperience_->setTextAlignment(ui::TextAlignment::Center);
  labelExperience_->setFont(ui::Font::system(20));
  labelExperience_->setTextColor(ui::Color::hex("3c3f41"));
  // Stands in until the answer comes. The same marked-up string feeds both setters: plain text
  // first, then the coloured version.
  const auto before = foundation::format("<red>经验值：%@/</red>100", "0");
  labelExperience_->setText(red_markup::plain(before));
  labelExperience_->setAttributedText(red_markup::attributed(before));
  box_->addSubview(labelExperience_);

  auto bar = foundation::make<ui::View>(ui::Rect{10, labelExperience_->frame().maxY() + 10, kBarWidth, 8});
  bar->setBackgroundColor(ui::Color::white());
  bar->layer().setCornerRadius(4);
  bar->setClipsToBounds(true);
  // The label has no text and serves as the coloured part of the bar. It starts at a fifth of the
  // track, and refreashMD sets its width from the real experience.
  labelCurrent_ = foundation::make<ui::Label>(ui::Rect{0, 0, kBarWidth * 0.2, 8});
  labelCurrent_->setBackgroundColor(ui::Color::hex("00ff00"));
  bar->addSubview(labelCurrent_);
  box_->addSubview(bar);

  // The height of 100 holds two rows of 30 with 15 above, 10 between and 15 below. setUpBtnFrame
  // cuts it to 60 when there is a single row.
  membersBox_ = foundation::make<ui::View>(ui::Rect{10, bar->frame().maxY() + 15, kBarWidth, 100});
  membersBox_->setBackgroundColor(ui::Color::hex("f1e3c0"));
  membersBox_->layer().setCornerRadius(6.8);
  box_->addSubview(membersBox_);
  const double membersWidth = membersBox_->frame().width();
  btnOwner_ = buttonWithFrame({10, 15, 30, 30});
  btnOwner_->layer().setBorderColor(ui::Color::white());
  btnOwner_->layer().setBorderWidth(1.2);
  btnOwner_->layer().setCornerRadius(15);
  btnOwner_->setClipsToBounds(true);
  labelOwner_ = labelWithFrame({btnOwner_->frame().maxX() + 10, 15, 90, 30});
  const auto user = UserModel::sharedInstance();
  // The user's own name fills the owner's row for now; refreashMD replaces it with the creator's,
  // who may be someone else.
  labelOwner_->setText(user ? user->nicename() : "");
  const double countX = labelOwner_->frame().maxX() + 10;
  // The 20 is the gap of 10 before the count and a margin of 10 after it. The name ends at 40 + 10
  // + 90 = 140, so the count starts at 150 and is membersWidth - 160 wide.
  const double countWidth = membersWidth - (labelOwner_->frame().maxX() + 20);
  labelOwerCount_ = labelWithFrame({countX, 15, countWidth, 30});
  labelOwerCount_->setText(gradeCountText(1));
  labelOwerCount_->setTextColor(kGradeCountColor);
  const double secondRow = btnOwner_->frame().maxY() + 10;
  btnPartner_ = buttonWithFrame({10, secondRow, 30, 30});
  btnPartner_->layer().setBorderColor(ui::Color::white());
  btnPartner_->layer().setBorderWidth(1.2);
  btnPartner_->layer().setCornerRadius(btnOwner_->frame().width() / 2);
  btnPartner_->setClipsToBounds(true);
  labelPartner_ = labelWithFrame({btnOwner_->frame().maxX() + 10, secondRow, 90, 30});
  labelPartnerCount_ = labelWithFrame({countX, secondRow, countWidth, 30});
  labelPartnerCount_->setText(gradeCountText(0));
  labelPartnerCount_->setTextColor(kGradeCountColor);
  // The element type is spelled out because the list mixes buttons and labels, from which a common
  // type can't be deduced.
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
           btnOwner_, labelOwner_, labelOwerCount_, btnPartner_, labelPartner_, labelPartnerCount_}) {
    membersBox_->addSubview(view);
  }

  btnAsign_ = buttonWithFrame({10, membersBox_->frame().maxY() + 10, kBarWidth, 45});
  btnAsign_->setBackgroundImage(ui::Image::named("sign_in_upgrade"));
  const std::string signTitle = getTitle();
  btnAsign_->setTitle(signTitle);
  // A title other than these two is a countdown. getTitle has just left its hours, minutes and
  // seconds in the fields that the timer counts down, so it must run before startTimer.
  if (signTitle != kSignInTitle && signTitle != kDoneTodayTitle) startTimer();
  awakeFromNib();
  btnAsign_->setTitleColor(ui::Color::hex("fcbb00"));
  btnAsign_->titleLabel().setFont(ui::Font::system(15));
  btnAsign_->addTarget(weakSelf<ShowHouseGradeView>(), &ShowHouseGradeView::btnAsignClicked, ui::ControlEvent::TouchUpInside);
  box_->addSubview(btnAsign_);

  btnBuy_ = buttonWithFrame({10, btnAsign_->frame().maxY() + 10, kBarWidth, 45});
  btnBuy_->setBackgroundImage(ui::Image::named("direct_upgrade"));
  btnBuy_->setTitle("金币升级");
  btnBuy_->titleLabel().setFont(ui::Font::system(15));
  btnBuy_->setTitleColor(ui::Color::hex("fe4a7a"));
  btnBuy_->addTarget(weakSelf<ShowHouseGradeView>(), &ShowHouseGradeView::btnBuyClicked, ui::ControlEvent::TouchUpInside);
  box_->addSubview(btnBuy_);

  ui::Rect boxFrame = box_->frame();
  // Fits the box to the last button with 10 points to spare. This has to come before B is read,
  // since B sets the container's height and its centred position.
  box_->setFrame({boxFrame.x(), boxFrame.y(), boxFrame.width(), btnBuy_->frame().maxY() + 10});
  const double B = box_->frame().maxY();

  btnClose_ = house_popup::addCloseButton(*viewBottom_, *box_);
  btnClose_->addTarget(weakSelf<ShowHouseGradeView>(), &ShowHouseGradeView::btnCloseClicked, ui::ControlEvent::TouchUpInside);

  auto bottom = viewBottom_;
  const double H = screen.height;
  // Slides the container in from the right to 60 points above centre: with H = 568 and B = 408 its
  // top ends at 80 - 60 = 20.
  ui::View::animate(kAnimationDuration, [bottom, W, H, B] { bottom->setFrame({0, (H - B) / 2 - 60, W, B}); });

  getHouseDetail();
  // The two portraits are buttons but just show pictures, so taps on them are switched off.
  btnOwner_->setUserInteractionEnabled(false);
  btnPartner_->setUserInteractionEnabled(false);
}

void ShowHouseGradeView::getHouseDetail() {
  HYActivityIndicator::startActivityAnimation(*this);
  // The panel may be closed before the answer arrives; the weak pointer then turns the block into
  // a no-op instead of keeping the panel alive.
  std::weak_ptr<ShowHouseGradeView> weak = weakSelf<ShowHouseGradeView>();
  NetWorkConnect::manager()->postDataWith({{"house_id", houseID_}}, kHouseSignInfoPath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            if (auto panel = weak.lock()) panel->onHouseSign(reply);
                                          });
}

// Whatever the answer, even none: an empty state shows as zeros.
void ShowHouseGradeView::onHouseSign(const foundation::Value& reply) {
  houseMD_ = HouseSign::modelObjectWithDictionary(reply);
  // The id comes from the request, so the model carries the right house even when the answer holds
  // nothing.
  houseMD_->setHouseID(houseID_);
  refreashMD();
}

// Copies the model into views that createBottomView must have built; without a model or a box it
// does nothing.
void ShowHouseGradeView::refreashMD() {
  if (!houseMD_ || !box_) return;
  const HouseSign& house = *houseMD_;
  ui::WebImage::setImage(*btnOwner_, house.creatorHeadImage(), ui::Image::named("logo"));
  ui::WebImage::setImage(*btnPartner_, house.partnerHeadImage(), ui::Image::named("logo"));
  labelOwner_->setText(house.creatorNickName());
  labelPartner_->setText(house.partnerNickName());
  const auto experience =
      gradeExperienceText(static_cast<long>(std::trunc(house.levelExp())), static_cast<long>(std::trunc(house.maxLevel())));
  labelExperience_->setText(red_markup::plain(experience));
  labelExperience_->setAttributedText(red_markup::attributed(experience));
  btnBuy_->setTitle(foundation::format("金币升级(%ld金币)", static_cast<long>(std::trunc(house.levelUpCoinCount()))));
  // The bar stays within its track whatever the server counts.
  const double share = std::clamp(house.levelExp() / house.maxLevel(), 0.0, 1.0);
  // The fill changes only in width: 30 of 100 gives a share of 0.3, and 130 of 100 is held at 1.0,
  // the full track.
  const ui::Rect current = labelCurrent_->frame();
  labelCurrent_->setFrame({current.x(), current.y(), kBarWidth * share, current.height()});
  labelOwerCount_->setText(gradeCountText(house.creatorSignCount()));
  // An id below 1 means the house has no partner. The partner's row is taken out and setUpBtnFrame
  // closes the space it leaves.
  if (gradeIdValue(house.partnerId()) < 1) {
    labelPartnerCount_->removeFromSuperview();
    labelPartner_->removeFromSuperview();
    btnPartner_->removeFromSuperview();
    setUpBtnFrame();
  }
  const auto user = UserModel::sharedInstance();
  const std::string me = user ? user->userID() : "";
  // maxCount_ takes the sign-ins of whichever member is the current user, and keeps its earlier
  // value if the user is neither. The test for an empty id keeps a missing user from matching an
  // empty partner id.
  if (!me.empty() && house.creatorId() == me) {
    maxCount_ = static_cast<std::int64_t>(house.creatorSignCount());
  } else if (!me.empty() && house.partnerId() == me) {
    maxCount_ = static_cast<std::int64_t>(house.partnerSignCount());
  }
  labelPartnerCount_->setText(gradeCountText(house.partnerSignCount()));
  // The button is restyled, not disabled. A tap still reaches btnAsignClicked, which makes the
  // same two tests and explains the refusal.
  if (house.level() >= kHighestSignInLevel || maxCount_ >= HouseSignBook::kDailySignIns) {
    btnAsign_->setBackgroundImage(ui::Image::named("invitation_no"));
    btnAsign_->setTitleColor(ui::Color::white());
    if (maxCount_ >= HouseSignBook::kDailySignIns) btnAsign_->setTitle(kSignInTitle);
  }
}

// Shrinks the members box to one row, 15 + 30 + 15 = 60, then moves the sign-in button, the coin
// button and the box's bottom edge up after it. The steps must keep this order, as each reads the
// bottom of the view placed before it.
void ShowHouseGradeView::setUpBtnFrame() {
  const ui::Rect members = membersBox_->frame();
  membersBox_->setFrame({members.x(), members.y(), members.width(), 60});
  const double width = box_->frame().width() - 20;
  btnAsign_->setFrame({10, membersBox_->frame().maxY() + 10, width, 45});
  btnBuy_->setFrame({10, btnAsign_->frame().maxY() + 10, width, 45});
  const ui::Rect frame = box_->frame();
  box_->setFrame({frame.x(), frame.y(), frame.width(), btnBuy_->frame().maxY() + 10});
}

// Picks the sign-in button's title and, for a countdown, also fills the three counters as a side
// effect. More than two sign-ins in the book give kDoneTodayTitle; a next date that is missing or
// past gives kSignInTitle.
std::string ShowHouseGradeView::getTitle() {
  if (HouseSignBook::signCount(houseID_) > 2) return kDoneTodayTitle;
  const auto next = HouseSignBook::nextSignDate(houseID_);
  const double now = foundation::Date::now().timeIntervalSince1970();
  if (!next || next->timeIntervalSince1970() < now) return kSignInTitle;
  const double left = next->timeIntervalSince1970() - now;
  // Splits the seconds left by cutting off whole hours, then whole minutes: 3725.5 gives 1, then
  // 125.5 / 60 = 2, then 5, shown as "01:02:05后可签到".
  hourCount_ = static_cast<std::int64_t>(left / 3600);
  miniteCount_ = static_cast<std::int64_t>((left - static_cast<double>(hourCount_) * 3600) / 60);
  secounsCount_ =
      static_cast<std::int64_t>(left - static_cast<double>(hourCount_) * 3600 - static_cast<double>(miniteCount_) * 60);
  if (secounsCount_ < 0 && miniteCount_ <= 0 && hourCount_ <= 0) return kSignInTitle;
  return foundation::format("%02d:%02d:%02d后可签到", static_cast<int>(hourCount_), static_cast<int>(miniteCount_),
                            static_cast<int>(secounsCount_));
}

// Ticks once a second from a second after opening, so the title keeps showing the time left.
void ShowHouseGradeView::startTimer() {
  // One timer at a time; a second would make the countdown run twice as fast.
  if (timer_) return;
  std::weak_ptr<ShowHouseGradeView> weak = weakSelf<ShowHouseGradeView>();
  timer_ = foundation::Timer::scheduled(1.0, true, [weak](foundation::Timer&) {
    if (auto panel = weak.lock()) panel->updateRealtimeLabel();
  });
}

// Can be called repeatedly or with no timer running. Clearing timer_ is what lets startTimer begin
// a new one.
void ShowHouseGradeView::stopTimer() {
  if (!timer_) return;
  timer_->setFireDate(foundation::Date::distantFuture());
  timer_->invalidate();
  timer_.reset();
}

// Formats the counters as they stand, in the same pattern getTitle uses for the first title.
void ShowHouseGradeView::setCountdownTitle() {
  btnAsign_->setTitle(foundation::format("%02d:%02d:%02d后可签到", static_cast<int>(hourCount_),
                                         static_cast<int>(miniteCount_), static_cast<int>(secounsCount_)));
}

// Takes one second off the counters, borrowing from the next larger one when the smaller are at
// zero: 01:00:00 becomes 00:59:59 and 00:01:00 becomes 00:00:59. It counts ticks and doesn't ask
// HouseSignBook again.
void ShowHouseGradeView::updateRealtimeLabel() {
  if (secounsCount_ > 0) {
    --secounsCount_;
  } else if (miniteCount_ > 0) {
    secounsCount_ = 59;
    --miniteCount_;
  } else if (hourCount_ > 0) {
    miniteCount_ = 59;
    secounsCount_ = 59;
    --hourCount_;
  } else {
    // Reached when the counters were already zero, as when the panel opens with 0.4 seconds left
    // and the title starts at 00:00:00.
    btnAsign_->setTitle(kSignInTitle);
    stopTimer();
    return;
  }
  // A tick from 00:00:01 lands on zero and switches straight to the sign-in title, so 00:00:00
  // isn't shown for another second.
  if (hourCount_ > 0 || miniteCount_ > 0 || secounsCount_ > 0) {
    setCountdownTitle();
  } else {
    btnAsign_->setTitle(kSignInTitle);
    stopTimer();
  }
}

void ShowHouseGradeView::btnAsignClicked() {
  AppGeneral::resetButton(btnAsign_);
  services::Analytics::shared().event("HouseSignClicked");
  // Before the server has answered there is no model, and level 0 lets the tap past the level
  // test.
  const double level = houseMD_ ? houseMD_->level() : 0;
  // Both refusals return early, so the panel stays open and coins can still be chosen. The level
  // is tested first and its message wins when both apply.
  if (level >= kHighestSignInLevel) {
    AppGeneral::showMessage(kLevelTooHighText, 0.6);
    return;
  }
  if (maxCount_ >= HouseSignBook::kDailySignIns) {
    AppGeneral::showMessage(kNoSignInLeftText, 0.6);
    return;
  }
  // A tap during the countdown only closes the panel.
  if (btnAsign_->title() == kSignInTitle && callBack_) callBack_(kSignIn);
  hiddenShareView();
}

void ShowHouseGradeView::btnBuyClicked() {
  AppGeneral::resetButton(btnBuy_);
  services::Analytics::shared().event("HouseCoinBuyClicked");
  // The block runs before the panel starts to close.
  if (callBack_) callBack_(kCoinUpgrade);
  hiddenShareView();
}

void ShowHouseGradeView::hiddenShareView() {
  // Stopping first keeps ticks from changing the title while the panel slides away.
  stopTimer();
  const double W = ui::Screen::main().bounds().width();
  // The container slides back out to the right. The closing block captures nothing and looks the
  // panel up by its tag in the key window, so it removes whichever view carries kPanelTag at that
  // moment.
  house_popup::close(self<ui::View>(), viewBottom_, {W, 0, 0, 0}, [] {
    auto window = ui::Application::shared().keyWindow();
    if (!window) return;
    if (auto tagged = window->viewWithTag(kPanelTag)) tagged->removeFromSuperview();
  });
}
