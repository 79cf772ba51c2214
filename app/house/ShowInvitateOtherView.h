#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/DefaultView.h"
#include "app/shell/net/ListPages.h"
#include "platform/foundation/value.h"
#include "platform/ui/button.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

class HomeUsers;

// The "邀请好友" popup over the key window (tag 20004): the user's friends page by page, each
// with an invite button that invites that friend into the house. The popup stays open after an
// invitation, so more friends can be invited; the help button leads to the house guide page.
// Main thread only; the key window owns the popup.
class ShowInvitateOtherView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
  FOUNDATION_CLASS(ShowInvitateOtherView)

 public:
  static constexpr int kPanelTag = 20004;
  static constexpr double kAnimationDuration = 0.25;
  static constexpr const char* kInvitationPath = "/velqo/invitationuser";
  static constexpr const char* kInvitedText = "对方已收到您的邀请";
  static constexpr const char* kEmptyText = "暂无好友可邀请";

  using ui::View::View;

  // Opens the popup for the house, replacing an open one; null without a key window.
  static std::shared_ptr<ShowInvitateOtherView> ShowInvitateViewWithModel(const std::string& houseID,
                                                                          const std::shared_ptr<ui::ViewController>& vc);

  void createBottomView(const std::string& houseID);
  void headerRereshing();
  void footerRereshing();
  void getFriendList();
  void setDefaltView();
  void setFooterView();
  void btnInvitateClicked(ui::Button& sender);
  void btnHelpClicked();
  void tapClicked() { hiddenShareView(); }
  void hiddenShareView();
  void awakeFromNib() override;

  int numberOfSections(ui::TableView&) override { return 1; }
  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(arrayData_.size()); }
  double heightForRow(ui::TableView&, ui::IndexPath) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;

  const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<DefaultView>& defaltView() const { return defaltView_; }
  const std::shared_ptr<ui::Button>& btnHelp() const { return btnHelp_; }
  const std::shared_ptr<ui::Button>& btnClose() const { return btnClose_; }
  const std::vector<std::shared_ptr<HomeUsers>>& arrayData() const { return arrayData_; }
  const std::string& houseID() const { return houseID_; }
  int currentPage() const { return currentPage_; }

 private:
  void onFriendList(const ListPages::Ticket& ticket, const foundation::Value& reply);

  std::shared_ptr<ui::View> viewBottom_;
  std::string houseID_;
  std::shared_ptr<DefaultView> defaltView_;
  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::shared_ptr<HomeUsers>> arrayData_;
  int currentPage_ = 1;
  std::weak_ptr<ui::ViewController> weakVC_;
  std::shared_ptr<ui::Button> btnHelp_;
  std::shared_ptr<ui::Button> btnClose_;
  ListPages pages_;
};
