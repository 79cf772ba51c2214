/*
 * Runs a grouped table of VIP privileges and, in exchange mode, of periods that can be exchanged
 * for points. setDataSource decides the sections, and the cell methods fill them from the static
 * tables. A tap on a period's button opens a confirming alert whose tag carries the recharge type
 * to exChangeVIP. A successful exchange posts the user-info notification, which this page also
 * observes, so getInfo fetches the user again and onInfo updates the header and the table.
 * Network, notification and timer callbacks hold the page weakly and do nothing once it is gone.
 */
#include "app/economy/VipDetaildVC.h"

#include "app/economy/CoinStoreVC.h"
#include "app/economy/PurchaseRecordsVC.h"
#include "app/economy/VipCell.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/views/cells/MoreListCell.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kVipStatusHeight = 100;
// Must stay equal to the height heightForRow gives section 0, since the icon and the title are
// laid out against it.
constexpr double kPrivilegeRowHeight = 50;

double vipScreenWidth() { return ui::Screen::main().bounds().width(); }

// "2027-01-31 12:00:00" → "2027-01-31"; a text without a blank stays whole.
std::string vipEndDate(const std::string& endTime) {
  const auto blank = endTime.find(' ');
  return blank == std::string::npos ? endTime : endTime.substr(0, blank);
}

}  // namespace

// The order is tied to the icons: privilegeCell pairs the first text with "new_vip_1" and the
// fifth with "new_vip_5".
const std::vector<std::string>& VipDetaildVC::privileges() {
  static const std::vector<std::string> texts{"等级成长加速1.3倍", "昵称红色显示", "聊天可发图片", "聊天可发小视频",
                                              "显示好友最后上线时间"};
  return texts;
}

// The position of an entry is part of the request: rows 0 to 3 become recharge types 41 to 44. The
// price here is only display text and is not sent, so reordering or inserting entries changes what
// a tap buys.
const std::vector<VipDetaildVC::Period>& VipDetaildVC::periods() {
  static const std::vector<Period> table{
      {"1个月", "375积分"}, {"3个月", "750积分"}, {"6个月", "1320积分"}, {"12个月", "1920积分"}};
  return table;
}

// The observer is registered under this raw pointer, so it has to be taken out before the address
// becomes invalid.
VipDetaildVC::~VipDetaildVC() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

void VipDetaildVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  setNavStaus(1, "会员特权", true);
  setAutomaticallyAdjustsScrollViewInsets(false);
  setTableViewWithtytle(ui::TableViewStyle::Grouped, true);
  // Automatic insets are switched off above, so the top offset of 64 is set by hand.
  tableView()->setContentInset({64, 0, 0, 0});
  tableView()->setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLine);
  // Has to come before setStatusHeader, which uses statusHeader_, and for a VIP user imgVip_ and
  // labelTime_, without a null check.
  buildStatusHeader();
  setStatusHeader();
  setDataSource();
  tableView()->refresh().removeFooter();
  std::weak_ptr<VipDetaildVC> weak = weakSelf<VipDetaildVC>();
  foundation::NotificationCenter::defaultCenter().addObserver(this, kNotificationGetUserInfo,
                                                              [weak](const foundation::Notification&) {
                                                                if (auto page = weak.lock()) page->getInfo();
                                                              });
  addItemWithTitle("购买记录", "", &VipDetaildVC::btnRightClicked, false);
}

void VipDetaildVC::btnRightClicked() {
  auto nav = navigationController();
  if (!nav) return;
  auto records = foundation::make<PurchaseRecordsVC>();
  records->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(records, true);
}

void VipDetaildVC::buildStatusHeader() {
  const double width = vipScreenWidth();
  statusHeader_ = foundation::make<ui::View>(ui::Rect{0, 0, width, kVipStatusHeight});
  statusHeader_->setBackgroundColor(ui::Color::white());
  imgVip_ = foundation::make<ui::ImageView>(ui::Rect{(width - 60) / 2, 15, 60, 40});
  labelTime_ = foundation::make<ui::Label>(ui::Rect{0, 60, width, 30});
  labelTime_->setFont(ui::Font::system(15));
  labelTime_->setTextAlignment(ui::TextAlignment::Center);
  statusHeader_->addSubview(imgVip_);
  statusHeader_->addSubview(labelTime_);
}

// Reads the shared UserModel, so the model must be up to date before the call. A level above 0
// counts as VIP; an end time of "2027-01-31 12:00:00" then shows as "会员期至2027-01-31".
void VipDetaildVC::setStatusHeader() {
  auto user = UserModel::sharedInstance();
  if (user->vipLevel() > 0) {
    tableView()->setTableHeaderView(statusHeader_);
    statusHeader_->setHidden(false);
    imgVip_->setImage(ui::Image::named("VIP"));
    labelTime_->setText(foundation::format("%@%@", "会员期至", vipEndDate(user->vipEndTime())));
  } else {
    statusHeader_->setHidden(true);
  }
}

// Gives one section of five rows, or in exchange mode a second one of four. The table does not
// reload here, so a later change of isExChange_ shows only after this method and a reload have
// both run.
void VipDetaildVC::setDataSource() {
  rowTexts_.clear();
  rowTexts_.push_back(privileges());
  if (!isExChange_) return;
  std::vector<std::string> titles;
  for (const auto& period : periods()) titles.emplace_back(period.title);
  rowTexts_.push_back(std::move(titles));
}

int VipDetaildVC::numberOfRows(ui::TableView&, int section) {
  if (section < 0 || static_cast<size_t>(section) >= rowTexts_.size()) return 0;
  return static_cast<int>(rowTexts_[static_cast<size_t>(section)].size());
}

std::shared_ptr<ui::View> VipDetaildVC::groupeView(int section) {
  const double width = vipScreenWidth();
  auto view = foundation::make<ui::View>(ui::Rect{0, 0, width, 40});
  view->setBackgroundColor(this->view()->backgroundColor());
  auto strip = foundation::make<ui::View>(ui::Rect{0, 0, 3, 40});
  strip->setBackgroundColor(ui::Color::hex("fe4a7a"));
  auto label = foundation::make<ui::Label>(ui::Rect{15, 0, width - 30, 40});
  label->setFont(ui::Font::system(16));
  label->setText(section == 0 ? "VIP介绍" : "兑换VIP");
  view->addSubview(strip);
  view->addSubview(label);
  return view;
}

// Section 0 is the privileges; the only other section setDataSource can add is the periods.
std::shared_ptr<ui::TableViewCell> VipDetaildVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  return path.section == 0 ? privilegeCell(table, path.row) : periodCell(table, path.row);
}

std::shared_ptr<ui::TableViewCell> VipDetaildVC::privilegeCell(ui::TableView& table, int row) {
  auto cell = std::dynamic_pointer_cast<MoreListCell>(table.dequeueReusableCell(MoreListCell::kIconIdentifier));
  if (!cell) cell = MoreListCell::load(1);
  const auto& texts = privileges();
  if (!cell || row < 0 || static_cast<size_t>(row) >= texts.size()) return cell;
  cell->labelTitle()->setText(texts[static_cast<size_t>(row)]);
  cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
  // Image names count from 1 while rows count from 0, so row 0 uses "new_vip_1".
  auto image = ui::Image::named(foundation::format("new_vip_%d", row + 1));
  const ui::Size size = image ? image->size() : ui::Size{};
  cell->imgType()->setImage(image);
  // Centres the icon vertically at its own size: an image 20 high gets y = 15 in the row of 50.
  cell->imgType()->setFrame({15, (kPrivilegeRowHeight - size.height) * 0.5, size.width, size.height});
  cell->labelTitle()->setFrame({50, 0, vipScreenWidth() - 50, kPrivilegeRowHeight});
  cell->labelRight()->setHidden(true);
  cell->imgVip()->setHidden(true);
  return cell;
}

std::shared_ptr<ui::TableViewCell> VipDetaildVC::periodCell(ui::TableView& table, int row) {
  auto cell = VipCell::dequeueOrLoad(table);
  if (!cell || row < 0 || static_cast<size_t>(row) >= periods().size()) return cell;
  const Period& period = periods()[static_cast<size_t>(row)];
  if (auto button = cell->btnRight()) {
    // The tag is how btnPuchageClicked learns the row, so it must be set again whenever a reused
    // cell is filled.
    button->setTag(row);
    button->setImage(ui::Image::named("exchange"));
    // A reused cell may still carry the target from its last use; without the removal, one tap
    // could call the handler more than once.
    button->removeTarget(this);
    button->addTarget(weakSelf<VipDetaildVC>(), &VipDetaildVC::btnPuchageClicked, ui::ControlEvent::TouchUpInside);
  }
  cell->labelLeft()->setText(period.title);
  cell->labelMid()->setText(period.price);
  cell->labelRight()->setHidden(true);
  // Must follow the setText calls, because the frames are measured from the current texts.
  cell->setUpViewFrames();
  return cell;
}

void VipDetaildVC::headerRereshing() { getInfo(); }

// Rebuilds the rows at once, but the table takes them up when onInfo reloads it. Both a pull to
// refresh and the user-info notification lead here.
void VipDetaildVC::getInfo() {
  setDataSource();
  HYActivityIndicator::startActivityAnimation(*view());
  std::weak_ptr<VipDetaildVC> weak = weakSelf<VipDetaildVC>();
  NetWorkConnect::manager()->postDataWith(foundation::Value::object(), kMyInfoPath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            if (auto page = weak.lock()) page->onInfo(reply);
                                          });
}

// The new model is stored before setStatusHeader, which reads the shared instance. On any other
// result the stored user and the header stay as they were, while the reload and the end of the
// refresh still happen, so a refused reply does not leave the refresh header spinning.
void VipDetaildVC::onInfo(const foundation::Value& reply) {
  auto user = UserModel::modelObjectWithDictionary(reply);
  if (resultCode(user->result()) == kResultSuccess) {
    UserModel::reloadWithModel(*user);
    setStatusHeader();
  }
  tableView()->reloadData();
  tableView()->refresh().headerEndRefreshing();
}

// For row 2 the alert reads "兑换VIP,需要消耗1320积分" and gets the tag 43, the recharge type that
// clickedButton passes on. Nothing is sent until the user confirms.
void VipDetaildVC::btnPuchageClicked(ui::Button& sender) {
  const int row = sender.tag();
  if (row < 0 || static_cast<size_t>(row) >= periods().size()) return;
  alertMsg_ = foundation::make<ui::AlertView>(
      "提示", foundation::format("兑换VIP,需要消耗%@", periods()[static_cast<size_t>(row)].price),
      weakSelf<VipDetaildVC>(), "取消", std::vector<std::string>{"确定"});
  alertMsg_->setTag(row + kRechargeTypeBase);
  alertMsg_->show();
}

// The two alerts are told apart by address, not by tag, so alertMsg_ and alertCoin_ must still
// hold the alert that is on screen.
void VipDetaildVC::clickedButton(ui::AlertView& alert, int buttonIndex) {
  if (buttonIndex == alert.cancelButtonIndex()) return;
  if (&alert == alertMsg_.get()) {
    exChangeVIP(alert.tag());
  } else if (&alert == alertCoin_.get()) {
    CoinStoreVC::pushFrom(*this);
  }
}

void VipDetaildVC::exChangeVIP(int rechargeType) {
  HYActivityIndicator::startActivityAnimation(*view());
  std::weak_ptr<VipDetaildVC> weak = weakSelf<VipDetaildVC>();
  NetWorkConnect::manager()->postDataWith({{"recharge_type", rechargeType}}, kExchangePath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            if (auto page = weak.lock()) page->onExchange(reply);
                                          });
}

// Only success and a shortage of coins are handled here; any other result leaves the page
// unchanged.
void VipDetaildVC::onExchange(const foundation::Value& reply) {
  const auto result = replyResult(reply);
  if (result == kResultSuccess) {
    AppGeneral::showMessage("兑换成功", kExchangeToastSeconds);
    // This page observes the same notification, so the post also starts its own getInfo.
    foundation::NotificationCenter::defaultCenter().post(kNotificationGetUserInfo);
    std::weak_ptr<VipDetaildVC> weak = weakSelf<VipDetaildVC>();
    dispatch::Queue::main().after(kPopDelay, [weak] {
      auto page = weak.lock();
      if (!page) return;
      // The user may have left or opened another page during the delay; popping without this check
      // would remove the wrong screen.
      if (auto nav = page->navigationController(); nav && nav->topViewController() == page) {
        nav->popViewController(true);
      }
    });
  } else if (result == kResultCoinsShort) {
    showCoinShortage();
  }
}

// The alert is made once and reused, and the visibility check keeps a second shortage reply from
// showing it twice.
void VipDetaildVC::showCoinShortage() {
  if (!alertCoin_) {
    alertCoin_ = foundation::make<ui::AlertView>("", "当前金币不足,快去购买金币吧", weakSelf<VipDetaildVC>(), "取消",
                                                 std::vector<std::string>{"去购买"});
  }
  if (!alertCoin_->isVisible()) alertCoin_->show();
}
