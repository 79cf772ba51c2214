#pragma once

#include <memory>
#include <vector>

#include "app/shell/screens/BaseViewController.h"
#include "platform/ui/table_view.h"

// The base of the list screens: a full-screen table with pull-down refresh and pull-up loading,
// the page the screen asks the application server for, and the rows loaded so far. A list
// screen requests page `currentPage` on opening, on a pull-down (after headerRereshing sets
// it back to 1) and on a pull-up (after raising it by 1); an answer for page 1 replaces the
// rows, a later page adds to them; then the table reloads and endRefreash ends both refresh
// animations. Main thread only.
class BaseTableViewController : public BaseViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
  FOUNDATION_CLASS(BaseTableViewController)

 public:
  // From this vertical offset on, the fading bar background has its full colour.
  static constexpr double kFadeDistance = 64;

  void viewDidLoad() override;

  // Makes the list table, with the pull-down header and pull-up footer when asked.
  void setTableViewWithtytle(ui::TableViewStyle style, bool needRefresh);
  // The pull-down: back to page 1.
  virtual void headerRereshing();
  // The pull-up: list screens load the next page.
  virtual void footerRereshing() {}
  virtual void refreashWithCurrentpage() {}
  // Ends the pull-down and pull-up animations.
  void endRefreash(bool = false);
  // A view behind the navigation bar whose accent colour fades in as the list scrolls.
  void setNavView();
  void didScroll(ui::ScrollView& scroll) override;

  int numberOfRows(ui::TableView&, int) override { return 0; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath) override { return nullptr; }

  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  int currentPage() const { return currentPage_; }
  void setCurrentPage(int page) { currentPage_ = page; }
  std::vector<std::shared_ptr<foundation::Object>>& muArrayData() { return muArrayData_; }

 private:
  void fadeBarBackground(double offset);

  std::shared_ptr<ui::TableView> tableView_;
  int currentPage_ = 1;
  std::vector<std::shared_ptr<foundation::Object>> muArrayData_;
};
