#pragma once

#include <memory>
#include <string>

#include "app/discovery/bottles/DriftItems.h"
#include "app/shell/screens/BaseTableViewController.h"
#include "app/shell/views/DefaultView.h"

// The paths of the user's bottle list and of removing a bottle from it.
inline constexpr const char* kMyDriftBottleListPath = "/velqo/mydriftingbottlelist";
inline constexpr const char* kDeleteDriftBottlePath = "/velqo/deldriftingbottle";

// "我的漂流瓶": the user's bottles, paged (pull down for page 1, pull up for the next), one
// 80-high row each with a red dot on an own bottle that has something unread. Opening a row
// takes its dot away (until page 1 comes again) and shows the conversation; a swipe deletes a
// row once the server has removed the bottle. Main thread only.
class MyDriftBottleListVC : public BaseTableViewController {
  FOUNDATION_CLASS(MyDriftBottleListVC)

 public:
  static constexpr const char* kEmptyText = "暂无瓶子";

  void viewDidLoad() override;

  void getDrift();
  void headerRereshing() override;
  void footerRereshing() override;
  void setDefaltView();
  void setFooterView();
  void deleteDrift(const std::string& driftID, ui::IndexPath path);

  const std::shared_ptr<DefaultView>& defaltView() const { return defaltView_; }
  std::shared_ptr<DriftItems> itemAt(int row);

  int numberOfRows(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  double heightForRow(ui::TableView&, ui::IndexPath) override;
  void didSelectRow(ui::TableView& table, ui::IndexPath path) override;
  bool canEditRow(ui::TableView&, ui::IndexPath) override { return true; }
  void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style, ui::IndexPath path) override;

 private:
  void onList(const foundation::Value& reply, int page);
  void onDelete(const foundation::Value& reply, const std::weak_ptr<DriftItems>& item);

  std::shared_ptr<DefaultView> defaltView_;
};
