/*
 * Loads the user's purchase records in one request and shows each as a section with a single row.
 * Every answer passes through onList, which replaces the rows on success and in either case renews
 * the footer and ends the pull-down. The footer is the last step of an update, since it depends on
 * whether muArrayData is empty.
 */
#include "app/economy/PurchaseRecordsVC.h"

#include "app/economy/DetailCell.h"
#include "app/economy/RecordItems.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "platform/ui/screen.h"

namespace {

double purchaseScreenWidth() { return ui::Screen::main().bounds().width(); }

}  // namespace

void PurchaseRecordsVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  setNavStaus(1, "购买记录", true);
  setTableViewWithtytle(ui::TableViewStyle::Plain, true);
  tableView()->refresh().removeFooter();
  tableView()->setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLine);
  getList();
}

void PurchaseRecordsVC::getList() {
  HYActivityIndicator::startActivityAnimation(*view());
  std::weak_ptr<PurchaseRecordsVC> weak = weakSelf<PurchaseRecordsVC>();
  NetWorkConnect::manager()->postDataWith(foundation::Value::object(), kListPath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            if (auto screen = weak.lock()) screen->onList(reply);
                                          });
}

void PurchaseRecordsVC::onList(const foundation::Value& reply) {
  const auto model = PurchaseRecordMD::modelObjectWithDictionary(reply);
  // Only a successful answer touches the rows. The steps after this block run regardless, so a
  // refusal also closes the pull-down header.
  if (resultCode(model->result()) == kResultSuccess) {
    muArrayData().assign(model->items().begin(), model->items().end());
    tableView()->reloadData();
  }
  setDefaltView();
  tableView()->refresh().headerEndRefreshing();
}

void PurchaseRecordsVC::setDefaltView() {
  // Made on the first answer, so the empty text does not show while the first request is under
  // way.
  if (!defaltView_) {
    defaltView_ = foundation::make<DefaultView>(ui::Rect{0, 88, purchaseScreenWidth(), 300}, "no_record", kEmptyText, "");
  }
  setFooterView();
}

void PurchaseRecordsVC::setFooterView() {
  const double width = purchaseScreenWidth();
  if (!muArrayData().empty()) {
    tableView()->setTableFooterView(foundation::make<ui::View>(ui::Rect{0, 0, width, 50}));
    return;
  }
  // The height reaches down to the lower edge of the empty-list view, 88 + 300 = 388, so its top
  // gap of 88 is kept inside the footer.
  auto footer = foundation::make<ui::View>(ui::Rect{0, 0, width, defaltView_ ? defaltView_->frame().maxY() : 0});
  if (defaltView_) footer->addSubview(defaltView_);
  tableView()->setTableFooterView(footer);
}

double PurchaseRecordsVC::heightForRow(ui::TableView&, ui::IndexPath) { return DetailCell::kRowHeight; }

std::shared_ptr<ui::TableViewCell> PurchaseRecordsVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  return DetailCell::rowOfSection(table, muArrayData(), path.section);
}
