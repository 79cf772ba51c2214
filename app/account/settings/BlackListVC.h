#pragma once

#include <memory>

#include "app/shell/screens/BaseTableViewController.h"
#include "app/shell/views/DefaultView.h"

// The users the own user has blacklisted, one section each. The list offers no removal: a row
// opens the user's page, where the mark can be taken away; the list reloads whenever a
// blacklist change is announced. Main thread only.
class BlackListVC : public BaseTableViewController {
  FOUNDATION_CLASS(BlackListVC)

 public:
  static constexpr const char* kBlackListPath = "/velqo/blacklist";
  static constexpr const char* kEmptyText = "暂时没有黑名单用户";

  ~BlackListVC() override;
  void viewDidLoad() override;

  void getUserList();
  void headerRereshing() override;
  void setDefaltView();
  void setFooterView();

  int numberOfSections(ui::TableView&) override { return static_cast<int>(muArrayData().size()); }
  int numberOfRows(ui::TableView&, int) override { return 1; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  double heightForRow(ui::TableView&, ui::IndexPath) override { return 100; }
  void didSelectRow(ui::TableView& table, ui::IndexPath path) override;

  const std::shared_ptr<DefaultView>& defaltView() const { return defaltView_; }

 private:
  std::shared_ptr<ui::View> selectView_;
  std::shared_ptr<DefaultView> defaltView_;
};
