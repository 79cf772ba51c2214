/*
 * Shows one table section per entry of the bundled price list and sends the user's choice of price
 * or anti-harassment setting to the server. The section number doubles as the charm level an entry
 * needs, so lockedRow, the badge and the price lookup all work from it. Both requests end alike:
 * on success a toast appears and a notification asks for the user record again. Only a price
 * change then leaves the screen. The header's layout has to be registered before viewDidLoad loads
 * it, or the table goes without a header.
 */
#include "app/calls/PrivilegeVC.h"

#include "app/calls/PrivilegeCell.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/text.h"
#include "platform/ui/attributed_string.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/nib.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kPrivilegeHeaderHeight = 100;
constexpr double kPrivilegeSwitchRowHeight = 50;
constexpr double kPrivilegeFooterHeight = 5;
constexpr double kPrivilegeCharmX = 15;
constexpr double kPrivilegeCharmWidth = 60;
constexpr double kPrivilegePriceX = 100;
constexpr const char* kPrivilegeTitle = "收费设置";
// Cut out of the price text before the number is sent to the server.
constexpr const char* kPrivilegeCoinWord = "金币";
constexpr const char* kPrivilegeLockedColour = "f2f2f2";

// The notice, its middle word in red.
ui::AttributedString privilegeNotice() {
  ui::AttributedString notice("根据魅力等级设置收费后，");
  ui::TextAttributes red;
  red.color = ui::Color::red();
  notice.append(ui::AttributedString("异性", red));
  notice.append(ui::AttributedString(" 与您通话时将扣除对方金币，您将获得积分!"));
  return notice;
}

// Whether the request was answered with a success; any other answer the request layer told.
bool privilegeSucceeded(const foundation::Value& reply) {
  return replyResult(reply) == kResultSuccess;
}

}  // namespace

void PrivilegeVC::registerLayout() {
  ui::Nib::registerLayout(kHeaderLayout, [] {
    const double width = ui::Screen::main().bounds().width();
    auto header = foundation::make<ui::View>(ui::Rect{0, 0, width, kPrivilegeHeaderHeight});
    header->setBackgroundColor(ui::Color::white());
    auto caption = foundation::make<ui::Label>(ui::Rect{15, 0, width / 2, kPrivilegeSwitchRowHeight});
    caption->setFont(ui::Font::system(15));
    caption->setText("防骚扰");
    // The switch is 51 wide, so x = width - 66 leaves 15 at the right edge, the same as the
    // caption has on the left.
    auto harass = foundation::make<ui::Switch>(ui::Rect{width - 66, 10, 51, 31});
    auto notice = foundation::make<ui::Label>(
        ui::Rect{15, kPrivilegeSwitchRowHeight, width - 30, kPrivilegeHeaderHeight - kPrivilegeSwitchRowHeight});
    notice->setFont(ui::Font::system(13));
    notice->setNumberOfLines(0);
    header->addSubview(caption);
    header->addSubview(harass);
    header->addSubview(notice);
    // Runs with the owner given to Nib::load and fills that screen's members. For an owner of
    // another class the cast gives null and nothing is set.
    return ui::NibContents{{header}, [header, harass, notice](foundation::Object* owner) {
                             if (auto* screen = dynamic_cast<PrivilegeVC*>(owner)) {
                               screen->header_ = header;
                               screen->switchHarass_ = harass;
                               screen->labelNotice_ = notice;
                             }
                           }};
  });
}

void PrivilegeVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  setNavStaus(1, kPrivilegeTitle, true);
  const double width = ui::Screen::main().bounds().width();
  priceList_ = foundation::Bundle::main().plistResource(kPriceListResource);
  // A missing or malformed resource becomes an empty array, so the table has no sections and the
  // size and index calls below stay valid.
  if (!priceList_.is_array()) priceList_ = foundation::Value::array();

  setTableViewWithtytle(ui::TableViewStyle::Plain, false);
  tableView()->setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLine);
  tableView()->setTableFooterView(foundation::make<ui::View>(ui::Rect{0, 0, width, kPrivilegeFooterHeight}));
  ui::Nib::load(kHeaderLayout, this);
  // The layout's owner step sets header_, switchHarass_ and labelNotice_ together, so this one
  // check covers all three.
  if (header_) {
    // The state is filled in before the target is attached, so that only later changes reach
    // harassChanged and send a request.
    switchHarass_->setOn(UserModel::sharedInstance()->harass() == 1);
    switchHarass_->addTarget(weakSelf<PrivilegeVC>(), &PrivilegeVC::harassChanged, ui::ControlEvent::ValueChanged);
    labelNotice_->setAttributedText(privilegeNotice());
    tableView()->setTableHeaderView(header_);
  }
  tableView()->reloadData();
}

int PrivilegeVC::numberOfSections(ui::TableView&) { return static_cast<int>(priceList_.size()); }

double PrivilegeVC::heightForRow(ui::TableView&, ui::IndexPath) { return PrivilegeCell::kRowHeight; }

// Entry N is open from level N on: at charm level 2, sections 0, 1 and 2 can be chosen and section
// 3 is locked.
bool PrivilegeVC::lockedRow(int section) { return section > UserModel::sharedInstance()->charmLevel(); }

// Returns the entry's "coin" value as text, or an empty string for a section outside the list.
// didSelectRow takes an empty text as nothing to send.
std::string PrivilegeVC::priceText(int section) const {
  if (section < 0 || static_cast<size_t>(section) >= priceList_.size()) return {};
  return foundation::textOf(foundation::get(priceList_[static_cast<size_t>(section)], "coin"));
}

std::shared_ptr<ui::TableViewCell> PrivilegeVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  // Rows are reused, so everything that depends on the section is set again below: badge, text,
  // mark and both backgrounds. A value set for only some rows would show up on others after
  // scrolling.
  auto cell = std::dynamic_pointer_cast<PrivilegeCell>(table.dequeueReusableCell(PrivilegeCell::kIdentifier));
  if (!cell) {
    const auto objects = ui::Nib::load(PrivilegeCell::kLayoutName);
    if (!objects.empty()) cell = std::dynamic_pointer_cast<PrivilegeCell>(objects.front());
  }
  if (!cell) return nullptr;
  const double width = ui::Screen::main().bounds().width();
  const int level = path.section;
  const bool locked = lockedRow(level);
  const std::string text = priceText(level);

  auto& charm = cell->charmView();
  // The mark's centre is at y = 10 + 15 = 25, so the badge starts at y = 13.
  charm->setFrame({kPrivilegeCharmX, cell->btnRight()->center().y - 12, kPrivilegeCharmWidth, CharmView::kBadgeHeight});
  charm->setFont(15, level);
  cell->labelCoin()->setFrame({kPrivilegePriceX, 0, width - 80, PrivilegeCell::kRowHeight});
  cell->labelCoin()->setText(text);

  const char* mark = "nike02";
  // The current price is tested before the lock, so the row that holds it shows "nike01" even if
  // the user's level no longer reaches it. Other locked rows show "wwww" and the rest keep
  // "nike02".
  if (foundation::intValue(foundation::Value(text)) == UserModel::sharedInstance()->chatCoin()) {
    mark = "nike01";
  } else if (locked) {
    mark = "wwww";
  }
  cell->btnRight()->setImage(ui::Image::named(mark), ui::ControlState::Normal);
  const ui::Color background = locked ? ui::Color::hex(kPrivilegeLockedColour) : ui::Color::white();
  cell->setBackgroundColor(background);
  // The content view covers the cell, so both need the colour.
  cell->contentView().setBackgroundColor(background);
  return cell;
}

void PrivilegeVC::didSelectRow(ui::TableView& table, ui::IndexPath path) {
  table.deselectRow(path, true);
  // A locked row stops here with a message, and no request is sent.
  if (lockedRow(path.section)) {
    AppGeneral::showMessage(kLevelTooLow, kToastSeconds);
    return;
  }
  // The request carries a plain number, so a text such as "20金币" is cut to "20" and sent as 20. A
  // text with nothing left after the cut sends nothing.
  const std::string price = foundation::text::replaceAll(priceText(path.section), kPrivilegeCoinWord, "");
  if (price.empty()) return;
  HYActivityIndicator::startActivityAnimation(*view());
  const foundation::Value params{{"coin_count", foundation::intValue(foundation::Value(price))}};
  std::weak_ptr<PrivilegeVC> weak = weakSelf<PrivilegeVC>();
  NetWorkConnect::manager()->postDataWith(params, kSetPricePath, [weak](const foundation::Value& reply, const auto&) {
    HYActivityIndicator::stopActivityAnimation();
    // On a refusal the screen stays open and the user can choose again.
    if (!privilegeSucceeded(reply)) return;
    AppGeneral::showMessage(kDone, kToastSeconds);
    foundation::NotificationCenter::defaultCenter().post(kNotificationGetUserInfo);
    // The wait equals the toast's 0.3 s, so the message can be seen before the screen closes. The
    // weak pointer covers a user who has left by then.
    dispatch::Queue::main().after(kLeaveDelay, [weak] {
      if (auto screen = weak.lock()) screen->btnLeftClicked();
    });
  });
}

void PrivilegeVC::harassChanged() {
  HYActivityIndicator::startActivityAnimation(*view());
  // The switch has already changed when this runs, so isOn gives the new state, sent as 1 or 0.
  const foundation::Value params{{"harass", switchHarass_->isOn() ? 1 : 0}};
  // The handler touches no member, so it needs no pointer to the screen.
  NetWorkConnect::manager()->postDataWith(params, kSetHarassPath, [](const foundation::Value& reply, const auto&) {
    HYActivityIndicator::stopActivityAnimation();
    // A refusal leaves the switch where the user put it.
    if (!privilegeSucceeded(reply)) return;
    AppGeneral::showMessage(kDone, kToastSeconds);
    foundation::NotificationCenter::defaultCenter().post(kNotificationGetUserInfo);
  });
}
