#pragma once

#include <memory>
#include <optional>

#include "app/shell/screens/BaseTableViewController.h"
#include "app/shell/views/DefaultView.h"
#include "platform/foundation/value.h"

// "礼物清单": the gifts the logged-in user received, a page at a time, newest as the server
// orders them; a row opens the sender's page. Opened from the user centre. Main thread only.
class GiftDetailVC : public BaseTableViewController {
  FOUNDATION_CLASS(GiftDetailVC)

 public:
  static constexpr const char* kMyGiftListPath = "/velqo/mygiftlist";
  static constexpr const char* kEmptyText = "暂无礼物记录";

  void viewDidLoad() override;

  void getGiftList();
  void headerRereshing() override;
  void footerRereshing() override;
  void setDefaltView();
  void setFooterView();

  int numberOfSections(ui::TableView&) override { return 1; }
  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(muArrayData().size()); }
  double heightForRow(ui::TableView&, ui::IndexPath) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  void didSelectRow(ui::TableView& table, ui::IndexPath path) override;

  const std::shared_ptr<DefaultView>& defaltView() const { return defaltView_; }

 private:
  void onGiftList(int page, const foundation::Value& reply, bool failed);

  std::shared_ptr<DefaultView> defaltView_;
};
