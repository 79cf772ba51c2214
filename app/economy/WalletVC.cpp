/*
 * Shows the coin balance above a paged list of coin records, with a recharge button fixed at the
 * bottom. viewDidLoad sets up the table, the header and the bar, then asks for the first records.
 * Loading at start, refreshing, paging and the user-info notification all go through getList, and
 * its reply goes to onList with the page number that was requested. onList updates the records and
 * the balance, then reloads the table and picks the footer through setDefaltView.
 */
#include "app/economy/WalletVC.h"

#include <cmath>

#include "app/economy/BalancePanel.h"
#include "app/economy/CoinModel.h"
#include "app/economy/CoinStoreVC.h"
#include "app/economy/DetailCell.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/services/analytics.h"
#include "platform/ui/screen.h"

namespace {

// Used for the bottom bar and also for the blank table footer, so the last record can scroll clear
// of the bar.
constexpr double kWalletBarHeight = 50;

ui::Size walletScreenSize() { return ui::Screen::main().bounds().size; }

}  // namespace

// Takes out the observer that viewDidLoad registered under this pointer.
WalletVC::~WalletVC() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

void WalletVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  setNavStaus(1, "金币总数", true);
  setTableViewWithtytle(ui::TableViewStyle::Plain, true);
  tableView()->setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLine);
  tableView()->setTableHeaderView(headerPanel());
  setBottom();
  getList();
  std::weak_ptr<WalletVC> weak = weakSelf<WalletVC>();
  foundation::NotificationCenter::defaultCenter().addObserver(this, kNotificationGetUserInfo,
                                                              [weak](const foundation::Notification&) {
                                                                if (auto screen = weak.lock()) screen->getList();
                                                              });
  services::Analytics::shared().event("CoinClicked");
}

std::shared_ptr<ui::View> WalletVC::headerPanel() {
  const auto header = BalancePanel::make();
  // Only a weak reference is kept, so labelCode() can return null and onList checks it before
  // writing the balance.
  labelCode_ = header.label;
  return header.panel;
}

void WalletVC::setBottom() { setBottomBtnWithArray({kRechargeTitle}); }

void WalletVC::setBottomBtnWithArray(const std::vector<std::string>& titles) {
  const ui::Size screen = walletScreenSize();
  auto bar = foundation::make<ui::View>(ui::Rect{0, screen.height - kWalletBarHeight, screen.width, kWalletBarHeight});
  bar->setBackgroundColor(ui::Color::clear());
  // The buttons share the width equally: two titles on a width of 375 give 187.5 each, starting at
  // 0 and 187.5. The check for an empty list avoids a division by zero.
  const double buttonWidth = titles.empty() ? 0 : screen.width / static_cast<double>(titles.size());
  for (size_t i = 0; i < titles.size(); ++i) {
    auto button = foundation::make<ui::Button>(
        ui::Rect{buttonWidth * static_cast<double>(i), 0, buttonWidth, kWalletBarHeight});
    button->setTitle(titles[i]);
    button->setTitleColor(ui::Color::white());
    button->titleLabel().setFont(ui::Font::named("Helvetica-Bold", 15));
    button->setBackgroundImage(ui::Image::named("hong"));
    button->setTag(static_cast<int>(i));
    button->addTarget(weakSelf<WalletVC>(), &WalletVC::buttonGroupeClicked, ui::ControlEvent::TouchUpInside);
    bar->addSubview(button);
  }
  view()->addSubview(bar);
  view()->bringSubviewToFront(bar.get());
}

void WalletVC::buttonGroupeClicked(ui::Button& sender) {
  // The button is recognised by its title, not its tag, so a further title passed to
  // setBottomBtnWithArray does nothing until it is handled here.
  if (sender.currentTitle() != kRechargeTitle) return;
  services::Analytics::shared().event("CoinInClicked");
  CoinStoreVC::pushFrom(*this);
}

void WalletVC::getList() {
  HYActivityIndicator::startActivityAnimation(*view());
  // The page is fixed when the request is sent, so a reply is still handled as the page it was
  // asked for even if currentPage() has moved on.
  const int page = currentPage();
  std::weak_ptr<WalletVC> weak = weakSelf<WalletVC>();
  NetWorkConnect::manager()->postDataWith(
      {{"page", page}}, kCoinRecordPath,
      [weak, page](const foundation::Value& reply, const auto&) {
        if (auto screen = weak.lock()) screen->onList(page, reply);
      });
}

void WalletVC::onList(int page, const foundation::Value& reply) {
  const auto model = CoinModel::modelObjectWithDictionary(reply);
  if (resultCode(model->result()) == kResultSuccess) {
    // Page 1 replaces the list and later pages are appended to it.
    if (page == 1) muArrayData().clear();
    muArrayData().insert(muArrayData().end(), model->coinList().begin(), model->coinList().end());
    if (auto label = labelCode()) {
      // The balance loses its fraction without rounding: 12.9 shows as "12".
      label->setText(foundation::format("%ld", static_cast<long>(std::trunc(model->myCoinCount()))));
    }
  }
  // These steps also run after a failed result, so the refresh controls stop and the footer
  // matches whatever records remain.
  tableView()->reloadData();
  setDefaltView();
  endRefreash();
}

void WalletVC::headerRereshing() {
  // The base handler goes first, because getList reads currentPage() right after it.
  BaseTableViewController::headerRereshing();
  getList();
}

void WalletVC::footerRereshing() {
  // The page has to advance before getList reads it: from page 1 this requests page 2.
  setCurrentPage(currentPage() + 1);
  getList();
}

// Creates the empty-list view on first use and keeps it for later replies. It must exist before
// setFooterView runs, which installs it when there are no records.
void WalletVC::setDefaltView() {
  if (!defaltView_) {
    defaltView_ = foundation::make<DefaultView>(ui::Rect{0, 104, walletScreenSize().width, 300}, "poor", kEmptyText, "");
  }
  setFooterView();
}

void WalletVC::setFooterView() {
  const double width = walletScreenSize().width;
  if (!muArrayData().empty()) {
    tableView()->setTableFooterView(foundation::make<ui::View>(ui::Rect{0, 0, width, kWalletBarHeight}));
    return;
  }
  tableView()->setTableFooterView(defaltView_);
}

double WalletVC::heightForRow(ui::TableView&, ui::IndexPath) { return DetailCell::kRowHeight; }

// Each record is a section with a single row, so the section number, not the row, selects the
// record.
std::shared_ptr<ui::TableViewCell> WalletVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  return DetailCell::rowOfSection(table, muArrayData(), path.section);
}
