#pragma once

#include <memory>

#include "app/shell/screens/BaseTableViewController.h"
#include "app/shell/views/DefaultView.h"
#include "platform/foundation/value.h"
#include "platform/ui/label.h"

// "总积分": the user's points balance in a large header over the paged points records, one
// record row each. Opened from the user centre and from the points exchange. A page-1 answer
// replaces the records, a later page adds to them; a request that failed on the way clears
// page 1 (and shows "暂无积分记录"), and adds nothing on a later page. The balance is the
// logged-in user's, as it was when the last answer came. Main thread only.
class ExperienceVC : public BaseTableViewController {
  FOUNDATION_CLASS(ExperienceVC)

 public:
  static constexpr const char* kListPath = "/velqo/moneycoinlist";
  static constexpr const char* kEmptyText = "暂无积分记录";
  static constexpr const char* kGuideTitle = "经验值说明";

  void viewDidLoad() override;

  void getList();
  void headerRereshing() override;
  void footerRereshing() override;
  void setDefaltView();
  void setFooterView();
  // Opens the experience explanation. No control of the screen is wired to it.
  void btnRightClicked() override;

  int numberOfSections(ui::TableView&) override { return static_cast<int>(muArrayData().size()); }
  int numberOfRows(ui::TableView&, int) override { return 1; }
  double heightForRow(ui::TableView&, ui::IndexPath) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;

  std::shared_ptr<ui::Label> labelExperience() const { return labelExperience_.lock(); }
  const std::shared_ptr<DefaultView>& defaltView() const { return defaltView_; }

 private:
  void onList(int page, const foundation::Value& reply);
  // The header panel with the balance label.
  std::shared_ptr<ui::View> headerPanel();

  std::shared_ptr<DefaultView> defaltView_;
  std::weak_ptr<ui::Label> labelExperience_;
};
