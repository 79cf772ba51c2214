#pragma once

#include <memory>
#include <string>

#include "app/shell/screens/BaseTableViewController.h"
#include "app/shell/views/DefaultView.h"
#include "platform/foundation/value.h"
#include "platform/ui/button.h"

// "我的徒弟": the users who joined with the logged-in user's invitation code (the user's own
// id), each row with the user's 5% commission, and an invite button that shares the
// invitation to WeChat or QQ (shown only while one of them is installed). The whole list
// comes in one answer and replaces the rows; a pull-down asks again. Main thread only.
class MyDiscipleVC : public BaseTableViewController {
  FOUNDATION_CLASS(MyDiscipleVC)

 public:
  static constexpr const char* kListPath = "velqo/myapprenticelist";
  static constexpr const char* kEmptyText = "暂无徒弟，分享收徒可赚取金币哦！";
  static constexpr const char* kInviteTitle = "邀请好友做徒弟";
  static constexpr const char* kGuideTitle = "收徒说明";
  static constexpr const char* kSharePath = "/mastershare";
  static constexpr const char* kLinkTitle = "薇洛-一个女孩可以交友赚钱的软件！";
  static constexpr const char* kCommission = "<red>5%</red> 提成";
  static constexpr double kInviteHeight = 50;

  // The invitation sentence with the invitation code (a user id) in 【】.
  static std::string invitationText(const std::string& userID);

  void viewDidLoad() override;

  void getList();
  void headerRereshing() override;
  void setDefaltView();
  void setFooterView();
  void setBottom();
  void buttonBottomClicked();
  // Starts the share of a target's title; other titles do nothing.
  void sharePlatform(const std::string& title);
  void shareWeixinFriend();
  void shareWeixinTimeLine();
  void shareQQ();
  void btnInstrumensClicked();

  int numberOfSections(ui::TableView&) override { return static_cast<int>(muArrayData().size()); }
  int numberOfRows(ui::TableView&, int) override { return 1; }
  double heightForRow(ui::TableView&, ui::IndexPath) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;

  const std::shared_ptr<ui::View>& viewHead() const { return viewHead_; }
  const std::shared_ptr<DefaultView>& defaltView() const { return defaltView_; }
  // Null while neither WeChat nor QQ is installed.
  const std::shared_ptr<ui::Button>& buttonBottom() const { return buttonBottom_; }
  const std::string& shareContent() const { return shareContent_; }

 private:
  void onList(const foundation::Value& reply);
  std::shared_ptr<ui::View> makeHeader();

  std::shared_ptr<ui::View> viewHead_;
  std::shared_ptr<DefaultView> defaltView_;
  std::shared_ptr<ui::Button> buttonBottom_;
  std::string shareContent_;
};
