#pragma once

#include <memory>

#include "app/shell/net/AppServerApi.h"
#include "app/shell/screens/BaseTableViewController.h"
#include "app/shell/views/DefaultView.h"
#include "platform/foundation/value.h"

// "我的好友": the user's friends (mutual follows), the server's first page in one list of
// user rows, reloaded by a pull-down and whenever a follow changes elsewhere. A tab root (no
// back button); while the list is empty a picture with a button leads to the home tab. A
// failed or refused answer keeps the list. Main thread only.
class TelephoneBookVC : public BaseTableViewController {
  FOUNDATION_CLASS(TelephoneBookVC)

 public:
  static constexpr const char* kEmptyText = "相互关注才能有朋友啊亲";
  static constexpr double kRowHeight = 100;

  ~TelephoneBookVC() override;
  void viewDidLoad() override;

  void headerRereshing() override;
  void getFriendList();
  void setDefaltView();
  void setFooterView();
  void setCustabSelect();

  int numberOfSections(ui::TableView&) override { return static_cast<int>(muArrayData().size()); }
  int numberOfRows(ui::TableView&, int) override { return 1; }
  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  void didSelectRow(ui::TableView& table, ui::IndexPath path) override;

  const std::shared_ptr<DefaultView>& defaltView() const { return defaltView_; }

 private:
  void onFriendList(const foundation::Value& reply);

  std::shared_ptr<DefaultView> defaltView_;
};
