/*
 * Shows a fixed table of entries, one section per entry, and keeps the drift-bottle dot in line
 * with a count fetched from the server. Loading, appearing, pulling down and the refresh
 * notification all lead to getDriftBottle, whose answer goes to onDriftBottle; that stores the
 * count, reloads the table and sets the tab's flag. Cells read the count and the per-day keys
 * afresh whenever they are filled.
 */
#include "app/discovery/FindVC.h"

#include "app/discovery/FindCell.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/links/NamedScreens.h"
#include "app/shell/net/NetWorkConnect.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/reusable_cell.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kFindTabBarSpace = 50;

}  // namespace

// The titles double as keys: cellForRow compares them to choose the dot's rule, so a title changed
// here must be changed there too.
const std::vector<FindVC::Entry>& FindVC::entries() {
  static const std::vector<Entry> table{
      {"漂流瓶", "drift_bottle", "DriftBottleVC"},
      {"摇一摇", "shake_icon", "ShakeVC"},
      {"爱情公寓", "homelove", "HouseListVC"},
  };
  return table;
}

// The observer was added with this object's raw pointer, so it is removed before the object goes
// away.
FindVC::~FindVC() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

void FindVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  setNavStaus(1, "发现", false);
  setTableViewWithtytle(ui::TableViewStyle::Grouped, true);
  tableView()->setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLine);
  tableView()->setSeparatorColor(ui::Color::hex("e5e5e5"));
  const ui::Size screen = ui::Screen::main().bounds().size;
  // Leaves room for the tab bar: a screen 667 points high gives a view of 617.
  view()->setFrame({0, 0, screen.width, screen.height - kFindTabBarSpace});
  tableView()->setFrame(view()->bounds());
  tableView()->refresh().removeFooter();

  // The rows are filled before the first request, so they show without waiting for the server.
  setDataSource();
  headerRereshing();

  // Held weakly so that the notification center does not keep the screen alive.
  std::weak_ptr<FindVC> weak = weakSelf<FindVC>();
  foundation::NotificationCenter::defaultCenter().addObserver(this, kNotificationRefreshDriftBottleCount,
                                                              [weak](const foundation::Notification&) {
                                                                if (auto screen = weak.lock()) screen->getDriftBottle();
                                                              });
}

// The answer reloads the table, so the shake and house dots are also brought up to date after
// coming back from their screens.
void FindVC::viewWillAppear(bool animated) {
  BaseTableViewController::viewWillAppear(animated);
  getDriftBottle();
}

void FindVC::setDataSource() {
  rows_ = entries();
  tableView()->reloadData();
}

void FindVC::headerRereshing() {
  getDriftBottle();
  // The spinner stops at once, without waiting for the count; the dot changes when the answer
  // arrives.
  tableView()->refresh().headerEndRefreshing();
}

void FindVC::getDriftBottle() {
  std::weak_ptr<FindVC> weak = weakSelf<FindVC>();
  NetWorkConnect::manager()->postDataWith(foundation::Value::object(), kNewBottleInfoPath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            if (auto screen = weak.lock()) screen->onDriftBottle(reply);
                                          });
}

// A failed request comes with no reply: no new bottles.
void FindVC::onDriftBottle(const foundation::Value& reply) {
  newCount_ = foundation::longLongValue(foundation::get(reply, "new_bottle_count"));
  tableView()->reloadData();
  // The tab's flag follows the bottle count alone; the shake and house dots do not affect it.
  AppGeneral::showFindFlag(newCount_ > 0);
}

int FindVC::numberOfSections(ui::TableView&) { return static_cast<int>(rows_.size()); }

std::shared_ptr<ui::TableViewCell> FindVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  auto cell = ui::reusableOrLoadedCell<FindCell>(table, FindCell::kIdentifier, FindCell::kLayoutName);
  // The section is the index into rows_; one outside it returns the cell unfilled.
  if (!cell || path.section < 0 || path.section >= static_cast<int>(rows_.size())) return cell;
  const Entry& entry = rows_[static_cast<std::size_t>(path.section)];
  const std::string title = entry.title;
  cell->labelTitle()->setText(title);
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  cell->imgType()->setImage(ui::Image::named(entry.icon));
  auto& defaults = foundation::UserDefaults::standard();
  // The bottle count is the default rule, and the two titles below replace it with their day's
  // key: with a count of 0 and no shake key set, the bottle dot is hidden and the shake dot shows.
  bool hidden = newCount_ < 1;
  if (title == "摇一摇") hidden = defaults.boolFor(AppGeneral::getShakeTag());
  if (title == "爱情公寓") hidden = defaults.boolFor(AppGeneral::getHouseTag());
  cell->labelTag()->setHidden(hidden);
  return cell;
}

void FindVC::didSelectRow(ui::TableView& table, ui::IndexPath path) {
  if (path.section >= 0 && path.section < static_cast<int>(rows_.size())) {
    const Entry& entry = rows_[static_cast<std::size_t>(path.section)];
    shell::pushScreenNamed(*this, entry.screen);
  }
  // Runs for an out-of-range section too, so the row does not stay highlighted.
  table.deselectRow(path, true);
}
