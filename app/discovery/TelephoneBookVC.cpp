/*
 * Shows the user's friends in a table, one section per friend, and keeps it current. Loading the
 * view builds the table, the picture for an empty list and an observer, then sends the first
 * request; a pull-down and the observed notification come back through the same headerRereshing.
 * Each answer ends in onFriendList, which swaps the shared muArrayData, then updates the picture
 * and the table from it. Row callbacks read that array by section, so the array and the table must
 * change together. Blocks kept outside the screen hold it weakly, since an answer may arrive after
 * it has closed.
 */
#include "app/discovery/TelephoneBookVC.h"

#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/models/HomeModel.h"
#include "app/shell/models/HomeUsers.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/views/cells/PersonCell.h"
#include "app/shell/links/PersonScreen.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/reusable_cell.h"
#include "platform/ui/screen.h"

namespace {

double friendsScreenWidth() { return ui::Screen::main().bounds().width(); }

}  // namespace

// The observer was registered under this raw pointer, so it must be taken out before the address
// becomes invalid.
TelephoneBookVC::~TelephoneBookVC() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

void TelephoneBookVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  setNavStaus(1, "我的好友", false);
  setTableViewWithtytle(ui::TableViewStyle::Plain, true);
  tableView()->setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLine);
  tableView()->setSeparatorColor(ui::Color::hex("e5e5e5"));
  tableView()->setDelaysContentTouches(true);
  // One page only: nothing to load further.
  tableView()->refresh().removeFooter();
  setDefaltView();
  headerRereshing();
  std::weak_ptr<TelephoneBookVC> weak = weakSelf<TelephoneBookVC>();
  foundation::NotificationCenter::defaultCenter().addObserver(this, kNotificationRefreshFriendList,
                                                              [weak](const foundation::Notification&) {
                                                                // A notification takes the same way as a pull-down,
                                                                // so both end in one full reload of the list.
                                                                if (auto screen = weak.lock()) screen->headerRereshing();
                                                              });
  tableView()->setTableFooterView(foundation::make<ui::View>(ui::Rect{0, 0, friendsScreenWidth(), 5}));
}

void TelephoneBookVC::headerRereshing() { getFriendList(); }

void TelephoneBookVC::getFriendList() {
  std::weak_ptr<TelephoneBookVC> weak = weakSelf<TelephoneBookVC>();
  NetWorkConnect::manager()->postDataWith(foundation::Value::object(), kFriendListPath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            if (auto screen = weak.lock()) screen->onFriendList(reply);
                                          });
}

void TelephoneBookVC::onFriendList(const foundation::Value& reply) {
  const auto model = HomeModel::modelObjectWithDictionary(reply);
  // The array is replaced as a whole, so loading twice can't list a friend twice. With any other
  // result the old friends stay, and the steps below still run to end the refresh.
  if (resultCode(model->result()) == kResultSuccess) muArrayData().assign(model->users().begin(), model->users().end());
  tableView()->refresh().headerEndRefreshing();
  setFooterView();
  tableView()->reloadData();
}

void TelephoneBookVC::setDefaltView() {
  // Built once; a later call only brings its visibility up to date.
  if (!defaltView_) {
    defaltView_ =
        foundation::make<DefaultView>(ui::Rect{0, 104, friendsScreenWidth(), 300}, "person", kEmptyText, "friend");
    std::weak_ptr<TelephoneBookVC> weak = weakSelf<TelephoneBookVC>();
    // This screen owns the view that keeps the block. A strong capture would close a circle, and
    // neither of the two would ever be freed.
    defaltView_->btnBottomClicked([weak] {
      if (auto screen = weak.lock()) screen->setCustabSelect();
    });
    view()->addSubview(defaltView_);
  }
  // Before the first answer the array is empty, so the picture shows at once and goes only when
  // friends arrive.
  setFooterView();
}

void TelephoneBookVC::setFooterView() {
  if (defaltView_) defaltView_->setHidden(!muArrayData().empty());
}

void TelephoneBookVC::setCustabSelect() { AppGeneral::sharedInstance()->setCusTabbarSelectIndex(0); }

std::shared_ptr<ui::TableViewCell> TelephoneBookVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  auto cell = ui::reusableOrLoadedCell<PersonCell>(table, PersonCell::kListIdentifier, PersonCell::kLayoutName);
  // The section is the index into the array, as each friend is a section with a single row. A path
  // outside the array gets the cell without a user.
  if (!cell || path.section < 0 || static_cast<std::size_t>(path.section) >= muArrayData().size()) return cell;
  cell->contentView().setBackgroundColor(ui::Color::white());
  cell->setBackgroundColor(ui::Color::white());
  if (auto user = std::dynamic_pointer_cast<HomeUsers>(muArrayData()[static_cast<std::size_t>(path.section)])) {
    cell->setHomePerson(*user);
    cell->setLastOnlineTime(*user);
  }
  return cell;
}

void TelephoneBookVC::didSelectRow(ui::TableView& table, ui::IndexPath path) {
  auto navigation = navigationController();
  if (navigation && path.section >= 0 && static_cast<std::size_t>(path.section) < muArrayData().size()) {
    if (auto user = std::dynamic_pointer_cast<HomeUsers>(muArrayData()[static_cast<std::size_t>(path.section)])) {
      PersonScreen::push(*this, user->userID());
    }
  }
  // Runs even when no page was opened, so the row never stays highlighted.
  table.deselectRow(path, true);
}
