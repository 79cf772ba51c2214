#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

// One page of the rankings: a table of two cards a row, filled by one request for the whole
// ranking ("sex" sent when not 0) and refreshed by pulling down. A person's card opens that
// user's page on the rankings screen's stack. Main thread only.
class RankListView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
  FOUNDATION_CLASS(RankListView)

 public:
  RankListView(ui::Rect frame, ui::TableViewStyle style);
  void didInit() override;

  void setUpRequestUrl(std::string url, int sex);
  void getData();
  void headerRereshing();
  void btnRankClicked(ui::Button& button);

  // The page's sex, or 3 when it sends none.
  int rankStyle() const { return sex_ != 0 ? sex_ : 3; }

  int numberOfRows(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  double heightForRow(ui::TableView&, ui::IndexPath) override;

  const std::string& requestUrl() const { return requestUrl_; }
  int sex() const { return sex_; }
  std::vector<std::shared_ptr<foundation::Object>>& muArrayData() { return muArrayData_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  void setWeakVC(std::weak_ptr<ui::ViewController> screen) { weakVC_ = std::move(screen); }
  int currentPage() const { return currentPage_; }

 private:
  void onData(const foundation::Value& reply);

  ui::TableViewStyle style_;
  std::string requestUrl_;
  int sex_ = 0;
  std::vector<std::shared_ptr<foundation::Object>> muArrayData_;
  std::weak_ptr<ui::ViewController> weakVC_;
  std::shared_ptr<ui::TableView> tableView_;
  int currentPage_ = 1;
};
