#pragma once

#include <memory>
#include <vector>

#include "app/shell/screens/BaseViewController.h"
#include "app/shell/views/DefaultView.h"
#include "app/shell/net/ListPages.h"
#include "platform/foundation/value.h"
#include "platform/ui/table_view.h"

class HomeUsers;

// One page of the friend lists: a paged table of user rows loaded from the path of its type
// (1 friends, 2 follows, 3 fans), with pull-down and pull-up, an empty state whose button
// leads back to the home tab, and a tap that opens the user's page. It reloads from page 1
// whenever a follow changes ("NOTIFICATION_REFREASH_FRIEND_LIST").
//
// Answers land on the page they asked for (see ListPages): a late answer never replaces or
// extends a list it was not asked for. Main thread only.
class FriendsView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
  FOUNDATION_CLASS(FriendsView)

 public:
  static constexpr int kFriends = 1;
  static constexpr int kFollows = 2;
  static constexpr int kFans = 3;
  static constexpr double kRowHeight = 100;

  // initWithFrame:withBaseVC:andtype:; builds the page and starts loading it.
  FriendsView(ui::Rect frame, std::weak_ptr<BaseViewController> baseVC, int type);
  ~FriendsView() override;
  void didInit() override;

  // The path and the empty-state message of a type.
  static const char* pathOf(int type);
  static const char* emptyMessageOf(int type);

  void getMessage(int type);
  void getFriendList();
  void headerRereshing();
  void footerRereshing();
  void setDefaltView();
  void setFooterView();
  void setCustabSelect();

  int numberOfSections(ui::TableView&) override { return static_cast<int>(muArrayData_.size()); }
  int numberOfRows(ui::TableView&, int) override { return 1; }
  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  void didSelectRow(ui::TableView& table, ui::IndexPath path) override;

  int friendType() const { return friendType_; }
  std::shared_ptr<BaseViewController> weakVC() const { return weakVC_.lock(); }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  int currentPage() const { return currentPage_; }
  const std::vector<std::shared_ptr<HomeUsers>>& muArrayData() const { return muArrayData_; }
  const std::shared_ptr<DefaultView>& defaltView() const { return defaltView_; }

 private:
  void onFriendList(const ListPages::Ticket& ticket, const foundation::Value& reply);

  std::shared_ptr<DefaultView> defaltView_;
  int friendType_ = 0;
  std::weak_ptr<BaseViewController> weakVC_;
  std::shared_ptr<ui::TableView> tableView_;
  int currentPage_ = 1;
  std::vector<std::shared_ptr<HomeUsers>> muArrayData_;
  ListPages pages_;
};
