/*
 * Shows a paged gift list and an empty-state view in one table. getGiftList() requests the current
 * page and onGiftList() merges the reply into muArrayData(), the array that the row count, the
 * cells and row taps read by index. After each answer the footer is chosen again from whether that
 * array is empty. defaltView_ has to exist before setFooterView() runs on an empty list, so
 * viewDidLoad() builds it before asking for data.
 */
#include "app/economy/GiftDetailVC.h"

#include "app/shell/models/GiftItems.h"
#include "app/economy/GiftListCell.h"
#include "app/shell/models/GiftMD.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/links/PersonScreen.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/reusable_cell.h"
#include "platform/ui/screen.h"

namespace {

double giftListWidth() { return ui::Screen::main().bounds().width(); }

}  // namespace

void GiftDetailVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  setNavStaus(1, "礼物清单", true);
  setTableViewWithtytle(ui::TableViewStyle::Plain, true);
  tableView()->setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLine);
  setDefaltView();
  getGiftList();
  tableView()->reloadData();
}

void GiftDetailVC::getGiftList() {
  const int page = currentPage();
  std::weak_ptr<GiftDetailVC> weak = weakSelf<GiftDetailVC>();
  // The page number travels with the request, so the reply is judged by the page it was asked for
  // even if currentPage() has moved on since. The weak pointer lets the screen go away while the
  // request is running; its reply is then dropped.
  NetWorkConnect::manager()->postDataWith({{"page", page}}, kMyGiftListPath,
                                          [weak, page](const foundation::Value& reply, const auto& error) {
                                            if (auto screen = weak.lock()) screen->onGiftList(page, reply, error.has_value());
                                          });
}

void GiftDetailVC::onGiftList(int page, const foundation::Value& reply, bool failed) {
  // A request that failed says nothing about the gifts: what was shown stays.
  if (!failed && !reply.is_null()) {
    const auto model = GiftMD::modelObjectWithDictionary(reply);
    // Page 1 replaces the list and later pages are appended: 20 gifts from page 1 and 5 from page
    // 2 give 25 rows. An empty first page therefore clears the list and brings the empty view
    // back.
    if (page == 1) muArrayData().clear();
    muArrayData().insert(muArrayData().end(), model->items().begin(), model->items().end());
  }
  tableView()->reloadData();
  setFooterView();
  endRefreash();
}

void GiftDetailVC::headerRereshing() {
  BaseTableViewController::headerRereshing();
  getGiftList();
}

void GiftDetailVC::footerRereshing() {
  setCurrentPage(currentPage() + 1);
  getGiftList();
}

void GiftDetailVC::setDefaltView() {
  defaltView_ = foundation::make<DefaultView>(ui::Rect{0, 104, giftListWidth(), 300}, "no_record", kEmptyText, "");
  setFooterView();
}

void GiftDetailVC::setFooterView() {
  const double width = giftListWidth();
  if (!muArrayData().empty()) {
    tableView()->setTableFooterView(foundation::make<ui::View>(ui::Rect{0, 0, width, 1}));
    return;
  }
  // The footer is as tall as the empty view's lower edge, 104 + 300 = 404, so the view lies wholly
  // inside it.
  auto footer = foundation::make<ui::View>(ui::Rect{0, 0, width, defaltView_->frame().maxY()});
  footer->addSubview(defaltView_);
  tableView()->setTableFooterView(footer);
}

double GiftDetailVC::heightForRow(ui::TableView&, ui::IndexPath) { return GiftListCell::kRowHeight; }

std::shared_ptr<ui::TableViewCell> GiftDetailVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  auto cell = ui::reusableOrLoadedCell<GiftListCell>(table, GiftListCell::kIdentifier, GiftListCell::kLayoutName);
  if (!cell) return nullptr;
  const auto& rows = muArrayData();
  if (path.row >= 0 && static_cast<size_t>(path.row) < rows.size()) {
    if (auto gift = std::dynamic_pointer_cast<GiftItems>(rows[static_cast<size_t>(path.row)])) cell->setDetail(*gift);
  }
  return cell;
}

void GiftDetailVC::didSelectRow(ui::TableView& table, ui::IndexPath path) {
  const auto& rows = muArrayData();
  auto navigation = navigationController();
  if (navigation && path.row >= 0 && static_cast<size_t>(path.row) < rows.size()) {
    if (auto gift = std::dynamic_pointer_cast<GiftItems>(rows[static_cast<size_t>(path.row)])) {
      PersonScreen::push(*this, gift->senderID());
    }
  }
  table.deselectRow(path, true);
}
