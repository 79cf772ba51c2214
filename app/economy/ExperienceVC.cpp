/*
 * Shows the points balance above a paged list of records. Loading the view, refreshing at the
 * header and loading more at the footer all end in getList(), which posts the current page number.
 * onList() merges the answer into muArrayData(), the array the table methods read, then reloads
 * the table, updates the balance and chooses the footer.
 */
#include "app/economy/ExperienceVC.h"

#include <cmath>

#include "app/economy/BalancePanel.h"
#include "app/economy/DetailCell.h"
#include "app/economy/MactutorialViewController.h"
#include "app/economy/RecordItems.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/format.h"
#include "platform/ui/screen.h"

namespace {

double pointsListWidth() { return ui::Screen::main().bounds().width(); }

}  // namespace

void ExperienceVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  setNavStaus(1, "总积分", true);
  setTableViewWithtytle(ui::TableViewStyle::Plain, true);
  tableView()->setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLine);
  // The table takes over the panel, which keeps the weakly held balance label alive.
  tableView()->setTableHeaderView(headerPanel());
  getList();
}

std::shared_ptr<ui::View> ExperienceVC::headerPanel() {
  const auto header = BalancePanel::make();
  labelExperience_ = header.label;
  return header.panel;
}

void ExperienceVC::getList() {
  HYActivityIndicator::startActivityAnimation(*view());
  // Captured with the request, because currentPage() may have moved on by the time the answer
  // arrives.
  const int page = currentPage();
  // The request does not keep the screen alive; an answer that comes after it is gone is dropped.
  std::weak_ptr<ExperienceVC> weak = weakSelf<ExperienceVC>();
  NetWorkConnect::manager()->postDataWith({{"page", page}}, kListPath,
                                          [weak, page](const foundation::Value& reply, const auto&) {
                                            if (auto screen = weak.lock()) screen->onList(page, reply);
                                          });
}

void ExperienceVC::onList(int page, const foundation::Value& reply) {
  const auto model = IntergalMD::modelObjectWithDictionary(reply);
  if (page == 1) muArrayData().clear();
  muArrayData().insert(muArrayData().end(), model->items().begin(), model->items().end());
  tableView()->reloadData();
  if (auto label = labelExperience()) {
    // The balance is a double and is cut toward zero, so 99.9 shows as "99".
    const double points = UserModel::sharedInstance()->moneyIntegral();
    label->setText(foundation::format("%ld", static_cast<long>(std::trunc(points))));
  }
  setDefaltView();
  endRefreash();
}

void ExperienceVC::headerRereshing() {
  BaseTableViewController::headerRereshing();
  getList();
}

void ExperienceVC::footerRereshing() {
  // Raised before getList() reads it: from page 1 this asks for page 2.
  setCurrentPage(currentPage() + 1);
  getList();
}

void ExperienceVC::setDefaltView() {
  // Made once and kept, so later empty answers reuse the same view.
  if (!defaltView_) {
    defaltView_ = foundation::make<DefaultView>(ui::Rect{0, 104, pointsListWidth(), 300}, "no_record", kEmptyText, "");
  }
  setFooterView();
}

void ExperienceVC::setFooterView() {
  const double width = pointsListWidth();
  if (!muArrayData().empty()) {
    // Also takes the empty-list note away again once records have arrived.
    tableView()->setTableFooterView(foundation::make<ui::View>(ui::Rect{0, 0, width, 50}));
    return;
  }
  tableView()->setTableFooterView(defaltView_);
}

void ExperienceVC::btnRightClicked() {
  MactutorialViewController::showGuide(*this, kGuideTitle);
}

double ExperienceVC::heightForRow(ui::TableView&, ui::IndexPath) { return DetailCell::kRowHeight; }

std::shared_ptr<ui::TableViewCell> ExperienceVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  // Each record is a section with a single row, so the section number is the record's index.
  return DetailCell::rowOfSection(table, muArrayData(), path.section);
}
