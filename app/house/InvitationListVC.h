#pragma once

#include <cstdint>
#include <memory>

#include "app/shell/screens/BaseTableViewController.h"
#include "app/shell/views/DefaultView.h"
#include "platform/ui/button.h"

class HouseInviteItems;

// "邀请函": the invitations other users sent to share one of their houses, one card each, with
// accept, reject and the inviter's page. A successful reply reloads the list and tells the
// house list to refresh, so an accepted house is listed among the user's. Opened from the house
// list's invitations button and from a chat text carrying "[InviteList]". Main thread only.
class InvitationListVC : public BaseTableViewController {
  FOUNDATION_CLASS(InvitationListVC)

 public:
  static constexpr const char* kListPath = "/velqo/invitationlist";
  static constexpr const char* kReplyPath = "/velqo/replyinvitation";
  static constexpr std::int64_t kAccept = 1;
  static constexpr std::int64_t kReject = 2;
  static constexpr const char* kEmptyText = "暂无邀请函";
  static constexpr const char* kAcceptedText = "您已接受%@的邀请，快去打理您的公寓吧";
  static constexpr const char* kRejectedText = "您已拒绝%@的邀请，可以自己创建公寓哦";
  static constexpr double kRowHeight = 150;
  static constexpr double kFirstHeaderHeight = 75;
  static constexpr double kHeaderHeight = 2;
  static constexpr double kFooterHeight = 10;

  ~InvitationListVC() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void headerRereshing() override;
  void getInvitationList();
  // status: kAccept or kReject.
  void replyInvitation(const std::shared_ptr<HouseInviteItems>& invitation, std::int64_t status);
  void btnAccessClicked(ui::Button& sender);
  void btnRejectClicked(ui::Button& sender);
  void btnOwnerClicked(ui::Button& sender);
  void setDefaltView();
  void setFooterView();

  int numberOfSections(ui::TableView&) override { return static_cast<int>(muArrayData().size()); }
  int numberOfRows(ui::TableView&, int) override { return 1; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  void didSelectRow(ui::TableView&, ui::IndexPath) override {}
  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
  double heightForHeader(ui::TableView&, int section) override { return section == 0 ? kFirstHeaderHeight : kHeaderHeight; }
  double heightForFooter(ui::TableView&, int) override { return kFooterHeight; }

  // The invitation of a row; null outside the list.
  std::shared_ptr<HouseInviteItems> invitationAt(int index);
  const std::shared_ptr<DefaultView>& defaltView() const { return defaltView_; }

 private:
  std::shared_ptr<DefaultView> defaltView_;
};
