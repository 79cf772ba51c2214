/*
 * Loads the user's bottles page by page into the base class's row array and draws the table from
 * it. Pulling sets the page number and calls getDrift(), whose reply reaches onList(), which
 * replaces or extends the rows. Opening and deleting work on the same shared DriftItems objects.
 * Callbacks hold the screen weakly, so a reply that comes after it is gone is dropped.
 */
#include "app/discovery/bottles/MyDriftBottleListVC.h"

#include <algorithm>

#include "app/discovery/bottles/DriftBottleDetailsVC.h"
#include "app/discovery/bottles/DriftMD.h"
#include "app/discovery/bottles/SecertCell.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/nib.h"
#include "platform/ui/screen.h"

void MyDriftBottleListVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  setNavStaus(1, "我的漂流瓶", true);
  // The table has to exist before setDefaltView(), which gives it a footer.
  setTableViewWithtytle(ui::TableViewStyle::Plain, true);
  tableView()->setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLine);
  tableView()->setSeparatorColor(ui::Color::hex("e5e5e5"));
  setDefaltView();
  getDrift();
}

void MyDriftBottleListVC::setDefaltView() {
  const double width = ui::Screen::main().bounds().width();
  // The notice is created once; a second call only renews the footer and the notice's visibility.
  if (!defaltView_) {
    defaltView_ = foundation::make<DefaultView>(ui::Rect{0, 104, width, 300}, "drift_bottle", kEmptyText, "");
    view()->addSubview(defaltView_);
  }
  tableView()->setTableFooterView(foundation::make<ui::View>(ui::Rect{0, 0, width, 1}));
  setFooterView();
}

// Despite its name this touches no footer: it shows the empty notice exactly while there are no
// rows. Call it after each change to the row array.
void MyDriftBottleListVC::setFooterView() {
  if (defaltView_) defaltView_->setHidden(!muArrayData().empty());
}

void MyDriftBottleListVC::headerRereshing() {
  setCurrentPage(1);
  getDrift();
}

void MyDriftBottleListVC::footerRereshing() {
  setCurrentPage(currentPage() + 1);
  getDrift();
}

void MyDriftBottleListVC::getDrift() {
  // The page is copied into the callback because currentPage() may have moved on when the reply
  // arrives; onList() must know which page was asked for.
  const int page = currentPage();
  std::weak_ptr<MyDriftBottleListVC> weak = weakSelf<MyDriftBottleListVC>();
  NetWorkConnect::manager()->postDataWith(foundation::Value{{"page", page}}, kMyDriftBottleListPath,
                                          [weak, page](const foundation::Value& reply, const auto&) {
                                            if (auto screen = weak.lock()) screen->onList(reply, page);
                                          });
}

// A failed request comes without a reply: page 1 then empties the list.
void MyDriftBottleListVC::onList(const foundation::Value& reply, int page) {
  // Page 1 starts the list afresh, later pages are appended. With 20 rows loaded, 20 more from
  // page 2 make 40, while a new page 1 leaves only its own rows.
  if (page == 1) muArrayData().clear();
  // The model is held in a variable because items() returns a reference into it, which the loop
  // below still uses.
  const auto answer = DriftMD::modelObjectWithDictionary(reply);
  for (const auto& item : answer->items()) muArrayData().push_back(item);
  tableView()->reloadData();
  setFooterView();
  endRefreash();
}

// Gives null for a row outside the array or an object of another type, so callers test the result
// instead of the index. The negative check must precede the cast to size_t, which would turn -1
// into a huge index.
std::shared_ptr<DriftItems> MyDriftBottleListVC::itemAt(int row) {
  const auto& rows = muArrayData();
  if (row < 0 || row >= static_cast<int>(rows.size())) return nullptr;
  return std::dynamic_pointer_cast<DriftItems>(rows[static_cast<std::size_t>(row)]);
}

int MyDriftBottleListVC::numberOfRows(ui::TableView&, int) { return static_cast<int>(muArrayData().size()); }

double MyDriftBottleListVC::heightForRow(ui::TableView&, ui::IndexPath) { return SecertCell::kRowHeight; }

std::shared_ptr<ui::TableViewCell> MyDriftBottleListVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<SecertCell>(table.dequeueReusableCell(SecertCell::kIdentifier));
  if (!cell) {
    const auto objects = ui::Nib::load(SecertCell::kLayoutName);
    // The layout yields two cells and the list's own is the second, hence index 1 and the size
    // check.
    if (objects.size() > 1) cell = std::dynamic_pointer_cast<SecertCell>(objects[1]);
  }
  if (cell) {
    if (auto item = itemAt(path.row)) cell->setBottleList(*item);
  }
  return cell;
}

void MyDriftBottleListVC::didSelectRow(ui::TableView& table, ui::IndexPath path) {
  table.deselectRow(path, true);
  auto item = itemAt(path.row);
  if (!item) return;
  // Changes only the local object: -1 is not 0, so the reload below repaints the row without its
  // dot.
  item->setIsRead(-1);
  auto details = foundation::make<DriftBottleDetailsVC>();
  details->setDriftID(item->itemsIdentifier());
  if (auto navigation = navigationController()) navigation->pushViewController(details, true);
  table.reloadData();
}

void MyDriftBottleListVC::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, ui::IndexPath path) {
  if (style != ui::TableViewCellEditingStyle::Delete) return;
  // The row is not removed here; it waits for the server's answer in onDelete().
  if (auto item = itemAt(path.row)) deleteDrift(item->itemsIdentifier(), path);
}

void MyDriftBottleListVC::deleteDrift(const std::string& driftID, ui::IndexPath path) {
  if (driftID.empty()) return;
  HYActivityIndicator::startActivityAnimation(*view());
  // Held weakly so that a pending request does not keep alive an item the list has since dropped.
  std::weak_ptr<DriftItems> item = itemAt(path.row);
  std::weak_ptr<MyDriftBottleListVC> weak = weakSelf<MyDriftBottleListVC>();
  NetWorkConnect::manager()->postDataWith(foundation::Value{{"id", driftID}}, kDeleteDriftBottlePath,
                                          [weak, item](const foundation::Value& reply, const auto&) {
                                            if (auto screen = weak.lock()) screen->onDelete(reply, item);
                                          });
}

// Only a bottle the server removed leaves the list; a refusal shows the server's message (the
// request client does) and a failure nothing, and the row stays for another try. The row is
// found again by its item, as the list may have been reloaded meanwhile.
void MyDriftBottleListVC::onDelete(const foundation::Value& reply, const std::weak_ptr<DriftItems>& item) {
  if (replyResult(reply) != kResultSuccess) return;
  auto deleted = item.lock();
  auto& rows = muArrayData();
  // The array holds base-class pointers, so the item is cast to match and compared by identity,
  // not by id. If the item is gone the search runs with null, and the check below discards
  // whatever it finds.
  auto found = std::find(rows.begin(), rows.end(), std::static_pointer_cast<foundation::Object>(deleted));
  if (!deleted || found == rows.end()) return;
  const int row = static_cast<int>(found - rows.begin());
  // The array shrinks before the table is told, so numberOfRows() already gives the new count.
  // Deleting the third of five rows erases index 2, leaves 4 and animates row 2 of section 0.
  rows.erase(found);
  tableView()->deleteRows({{0, row}}, ui::TableViewRowAnimation::Fade);
  setFooterView();
}
