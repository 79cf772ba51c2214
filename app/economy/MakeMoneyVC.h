#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/screens/BaseTableViewController.h"
#include "platform/services/share.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

// One row of the earning page: icon, title and a right-hand reward text. Main thread only.
class MakeMoneyCell : public ui::TableViewCell {
  FOUNDATION_CLASS(MakeMoneyCell)

 public:
  static constexpr const char* kLayoutName = "MakeMoneyCell";
  static constexpr const char* kIdentifier = "MoreListCell1";

  static void registerLayout();

  using ui::TableViewCell::TableViewCell;

  std::shared_ptr<ui::Label> labelTitle() const { return labelTitle_.lock(); }
  std::shared_ptr<ui::ImageView> imgType() const { return imgType_.lock(); }
  std::shared_ptr<ui::Label> labelRight() const { return labelRight_.lock(); }

 private:
  static std::shared_ptr<MakeMoneyCell> layout();

  std::weak_ptr<ui::Label> labelTitle_;
  std::weak_ptr<ui::ImageView> imgType_;
  std::weak_ptr<ui::Label> labelRight_;
};

// "赚取积分" (women) or "赚取金币" (everybody else): the ways to earn, one section each under a
// header that names the reward. Taking apprentices (not for men), following the official
// account, the offer wall (while the remote configuration opens it and this is not the
// closed version) and sharing the app to the WeChat and QQ targets the phone has. The sections
// are fixed when the page loads. Main thread only.
class MakeMoneyVC : public BaseTableViewController {
  FOUNDATION_CLASS(MakeMoneyVC)

 public:
  static constexpr const char* kApprentices = "收徒弟";
  static constexpr const char* kFollow = "立即关注";
  static constexpr const char* kTasks = "任务";
  static constexpr const char* kWeChatFriend = "微信好友";
  static constexpr const char* kWeChatMoments = "朋友圈";
  static constexpr const char* kQQFriend = "QQ好友";
  static constexpr const char* kOpenConfigKey = "IntegalWallOpenJson";
  static constexpr const char* kSharePath = "/share";
  static constexpr const char* kLinkTitle = "薇洛-找到心跳的感觉！";
  static constexpr const char* kContentText = "和梦中情人不期而遇、和男神女神互述心事、和千里之外的TA成为知己。";
  static constexpr double kRowHeight = 45;
  static constexpr double kHeaderHeight = 40;
  static constexpr double kFooterHeight = 0.999;

  void viewDidLoad() override;

  void setDataSource();
  void shareWeixinFriend();
  void shareWeixinTimeLine();
  void shareQQ();

  // The row titles of each section.
  const std::vector<std::vector<std::string>>& sections() const { return sections_; }
  // A section's header text, its note between "<red>" tags; "" for a section it has none for.
  std::string headerTextOf(int section) const;
  // "积分" for women, "金币" for everybody else.
  static std::string rewardWord();

  int numberOfSections(ui::TableView&) override { return static_cast<int>(sections_.size()); }
  int numberOfRows(ui::TableView&, int section) override;
  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
  double heightForHeader(ui::TableView&, int) override { return kHeaderHeight; }
  double heightForFooter(ui::TableView&, int) override { return kFooterHeight; }
  std::shared_ptr<ui::View> viewForHeader(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  void didSelectRow(ui::TableView& table, ui::IndexPath path) override;

 private:
  bool offerWallOpen() const;
  void buildHeaderTexts();
  const std::string* titleAt(ui::IndexPath path) const;
  void share(services::ShareTarget target, const std::string& title);

  std::vector<std::vector<std::string>> sections_;
  // Header texts by the title of a section's first row.
  std::map<std::string, std::string> dicTitle_;
};
