/*
 * Fills a table from one server request and keeps its footer in step with the rows. Opening the
 * page, pulling to refresh and the blacklist notification all lead to getUserList, whose reply
 * replaces muArrayData, reloads the table and lets setFooterView choose between a plain spacer and
 * the empty-list message. Each user is a section with a single row, so rows are looked up by
 * section.
 */
#include "app/account/settings/BlackListVC.h"

#include <optional>

#include "app/account/person/PersonDetailVC.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/models/HomeModel.h"
#include "app/shell/models/HomeUsers.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/views/cells/PersonCell.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/reusable_cell.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kBlackListEmptyTop = 104;
constexpr double kBlackListEmptyHeight = 300;

double blackListWidth() { return ui::Screen::main().bounds().width(); }

}  // namespace

// The observer was registered under this object's address, so it is removed before that address
// becomes invalid.
BlackListVC::~BlackListVC() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

void BlackListVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  selectView_ = foundation::make<ui::View>(ui::Rect{0, 0, blackListWidth(), 100});
  selectView_->setBackgroundColor(ui::Color::hex("ffe5b2"));
  setNavStaus(1, "黑名单", true);
  setTableViewWithtytle(ui::TableViewStyle::Plain, true);
  tableView()->setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLine);
  tableView()->setSeparatorColor(ui::Color::hex("e5e5e5"));
  tableView()->setDelaysContentTouches(true);
  // A reply replaces the whole list, so there is no further page to load from the bottom.
  tableView()->refresh().removeFooter();
  getUserList();
  // Creates defaltView_, which setFooterView needs once an answer leaves the list empty. It also
  // installs the message at once, so the blank footer has to be set after it.
  setDefaltView();
  // No empty-list message before the first answer.
  tableView()->setTableFooterView(foundation::make<ui::View>(ui::Rect{0, 0, blackListWidth(), 0}));
  foundation::NotificationCenter::defaultCenter().addObserver(
      this, kNotificationRefreshBlackList, [weak = weakSelf<BlackListVC>()](const auto&) {
        if (auto self = weak.lock()) self->headerRereshing();
      });
}

void BlackListVC::headerRereshing() {
  BaseTableViewController::headerRereshing();
  getUserList();
}

void BlackListVC::getUserList() {
  HYActivityIndicator::startActivityAnimation(*view());
  NetWorkConnect::manager()->postDataWith(
      foundation::Value::object(), kBlackListPath,
      [weak = weakSelf<BlackListVC>()](const foundation::Value& reply, const std::optional<net::Error>&) {
        auto self = weak.lock();
        if (!self) return;
        auto model = HomeModel::modelObjectWithDictionary(reply);
        // A failed answer keeps the rows already shown. The refresh is ended and the footer chosen
        // either way, based on whatever rows remain.
        if (resultCode(model->result()) == kResultSuccess) {
          auto& rows = self->muArrayData();
          // Cleared first, since a refresh would otherwise append the same users again.
          rows.clear();
          rows.insert(rows.end(), model->users().begin(), model->users().end());
          self->tableView()->reloadData();
        }
        self->endRefreash();
        self->setFooterView();
      });
}

void BlackListVC::setDefaltView() {
  if (!defaltView_) {
    defaltView_ = foundation::make<DefaultView>(
        ui::Rect{0, kBlackListEmptyTop, blackListWidth(), kBlackListEmptyHeight}, "person", kEmptyText, "");
  }
  setFooterView();
}

// With rows the footer is a blank strip 50 high. Without them a new footer takes in the one
// defaltView_ and is as high as its lower edge, 104 + 300 = 404, so the message lies fully inside
// it.
void BlackListVC::setFooterView() {
  if (!muArrayData().empty()) {
    tableView()->setTableFooterView(foundation::make<ui::View>(ui::Rect{0, 0, blackListWidth(), 50}));
    return;
  }
  auto footer = foundation::make<ui::View>(ui::Rect{0, 0, blackListWidth(), defaltView_->frame().maxY()});
  footer->addSubview(defaltView_);
  tableView()->setTableFooterView(footer);
}

std::shared_ptr<ui::TableViewCell> BlackListVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  auto cell = ui::reusableOrLoadedCell<PersonCell>(table, PersonCell::kListIdentifier, PersonCell::kLayoutName);
  // The section is the index into the rows; the row number is 0 throughout. An entry that is not a
  // HomeUsers leaves the cell unfilled.
  auto user = std::dynamic_pointer_cast<HomeUsers>(muArrayData()[static_cast<std::size_t>(path.section)]);
  if (!cell || !user) return cell;
  cell->setHomePerson(*user);
  cell->setSelectedBackgroundView(selectView_);
  return cell;
}

void BlackListVC::didSelectRow(ui::TableView& table, ui::IndexPath path) {
  auto user = std::dynamic_pointer_cast<HomeUsers>(muArrayData()[static_cast<std::size_t>(path.section)]);
  if (user) {
    auto page = foundation::make<PersonDetailVC>();
    page->setUserID(user->userID());
    page->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
  }
  // Runs even if no page was opened, so the row does not stay highlighted.
  table.deselectRow(path, true);
}
