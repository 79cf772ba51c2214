#pragma once

#include <memory>

#include "app/shell/screens/BaseTableViewController.h"
#include "app/shell/views/DefaultView.h"
#include "platform/foundation/value.h"

// The screen "购买记录": every VIP period the user obtained, whole, without pages, one record
// row each; "暂无购买记录" when there is none. A refused or failed answer keeps the rows shown.
// Main thread only.
class PurchaseRecordsVC : public BaseTableViewController {
  FOUNDATION_CLASS(PurchaseRecordsVC)

 public:
  static constexpr const char* kListPath = "/velqo/myvippurchaselist";
  static constexpr const char* kEmptyText = "暂无购买记录";

  void viewDidLoad() override;
  void headerRereshing() override { getList(); }

  void getList();
  void setDefaltView();
  void setFooterView();

  int numberOfSections(ui::TableView&) override { return static_cast<int>(muArrayData().size()); }
  int numberOfRows(ui::TableView&, int) override { return 1; }
  double heightForRow(ui::TableView&, ui::IndexPath) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;

  const std::shared_ptr<DefaultView>& defaltView() const { return defaltView_; }

 private:
  void onList(const foundation::Value& reply);

  std::shared_ptr<DefaultView> defaltView_;
};
