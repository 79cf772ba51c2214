/*
 * Sets up a list screen's table, resets its paging state and tints the navigation bar as the list
 * scrolls. A derived screen calls setTableViewWithtytle itself, as viewDidLoad makes no table;
 * scrolling then reaches didScroll, which drives the same fade that setNavView starts.
 */
#include "app/shell/screens/BaseTableViewController.h"

#include <algorithm>

#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

void BaseTableViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  currentPage_ = 1;
  muArrayData_.clear();
}

void BaseTableViewController::setTableViewWithtytle(ui::TableViewStyle style, bool needRefresh) {
  tableView_ = foundation::make<ui::TableView>(view()->bounds(), style);
  tableView_->setDelegate(weakSelf<BaseTableViewController>());
  tableView_->setDataSource(weakSelf<BaseTableViewController>());
  tableView_->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
  tableView_->setBackgroundColor(ui::Color::clear());
  view()->addSubview(tableView_);
  if (!needRefresh) return;
  // The screen owns the table, so a strong capture in the table's refresh handlers would keep both
  // alive.
  std::weak_ptr<BaseTableViewController> weak = weakSelf<BaseTableViewController>();
  tableView_->refresh().addHeader([weak] {
    if (auto screen = weak.lock()) screen->headerRereshing();
  });
  tableView_->refresh().addFooter([weak] {
    if (auto screen = weak.lock()) screen->footerRereshing();
  });
}

void BaseTableViewController::headerRereshing() { currentPage_ = 1; }

void BaseTableViewController::endRefreash(bool) {
  // Tables made without refresh have no animations to end.
  if (!tableView_ || !tableView_->hasRefresh()) return;
  tableView_->refresh().headerEndRefreshing();
  tableView_->refresh().footerEndRefreshing();
}

void BaseTableViewController::setNavView() {
  auto navigation = navigationController();
  if (!navigation) return;
  const ui::Rect screen = ui::Screen::main().bounds();
  // Starts above the bar by the status bar's height, so the colour covers that strip too.
  setViewNav(foundation::make<ui::View>(ui::Rect{0, -ui::Screen::kStatusBarHeight, screen.width(), 64}));
  navigation->navigationBar().insertSubview(viewNav(), 0);
  // Without a table yet, the fade starts from offset 0, fully clear.
  fadeBarBackground(tableView_ ? tableView_->contentOffset().y : 0);
}

void BaseTableViewController::didScroll(ui::ScrollView& scroll) {
  if (&scroll != tableView_.get()) return;
  fadeBarBackground(scroll.contentOffset().y);
}

void BaseTableViewController::fadeBarBackground(double offset) {
  if (!viewNav()) return;
  // Offset 16 gives 16 / 64 = 0.25; 64 or more gives 1, and a negative offset gives 0.
  const double alpha = offset <= 0 ? 0 : std::min(1.0, offset / kFadeDistance);
  viewNav()->setBackgroundColor(ui::Color::hex("fe4a7a", alpha));
}
