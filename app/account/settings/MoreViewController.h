/*
 * Declares a table screen that answers the table's questions from one nested list, sections_, with
 * the outer index as section and the inner one as row. The counts, the cells and the taps all read
 * that list, so they agree as long as it is changed together with a table reload. The controls are
 * created in viewDidLoad, and their accessors return null before it.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/screens/BaseTableViewController.h"
#include "platform/ui/switch.h"

// The settings screen "设置": the greeting switch (and for women the hide-guard switch), the
// blacklist, the password change, the image cache with its size, the contact page, the logout
// button and the version line. Main thread only.
class MoreViewController : public BaseTableViewController {
  FOUNDATION_CLASS(MoreViewController)

 public:
  static constexpr const char* kSayHiPath = "/velqo/savesendactivemsg";
  static constexpr const char* kHideGuardPath = "/velqo/savehidewatchman";
  static constexpr const char* kNoCacheText = "暂无缓存";
  static constexpr const char* kThirdPartyText = "来自三方平台，不可修改密码";
  // Length of the short toasts, for the cache messages and a saved switch.
  static constexpr double kToastSeconds = 0.3;

  // The cache size text for a number of bytes.
  static std::string cacheText(std::uintmax_t bytes);

  void viewDidLoad() override;

  // Refreshes the cache size text and the table; no picture is removed.
  void clearTmpPics();
  void btnSwitchChanged();
  void btnSwitchHiChanged();
  // Takes 1 to hide the guard and 0 to show it; updateSayHi uses the same two values.
  void updateHarss(int on);
  void updateSayHi(int on);
  void btnInstrumentsClicked();
  void btnLogOutClicked();

  int numberOfSections(ui::TableView&) override { return static_cast<int>(sections_.size()); }
  // `section` must be below numberOfSections, as the index is not checked.
  int numberOfRows(ui::TableView&, int section) override {
    return static_cast<int>(sections_[static_cast<std::size_t>(section)].size());
  }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  double heightForRow(ui::TableView&, ui::IndexPath) override { return 45; }
  // The first group gets almost no gap above it, the later ones 14.
  double heightForHeader(ui::TableView&, int section) override { return section == 0 ? 0.99 : 14; }
  double heightForFooter(ui::TableView&, int) override { return 0.999; }
  void didSelectRow(ui::TableView& table, ui::IndexPath path) override;

  const std::vector<std::vector<std::string>>& sections() const { return sections_; }
  // Null unless the user's sex is 2.
  const std::shared_ptr<ui::Switch>& switchBtn() const { return switchBtn_; }
  const std::shared_ptr<ui::Switch>& switchBtnHi() const { return switchBtnHi_; }
  // The finished text of the cache row, such as "5.00M" or kNoCacheText, not a count.
  const std::string& merroryCount() const { return merroryCount_; }
  // Null when nobody was logged in as the screen loaded.
  const std::shared_ptr<ui::Button>& btnLogOut() const { return btnLogOut_; }
  const std::shared_ptr<ui::Label>& labelVersion() const { return labelVersion_; }

 private:
  void postSwitch(const char* path, const char* key, int on);
  void push(std::shared_ptr<ui::ViewController> screen);

  // Row titles by section, empty until viewDidLoad; the titles also act as the keys for filling
  // and tapping rows.
  std::vector<std::vector<std::string>> sections_;
  std::shared_ptr<ui::Switch> switchBtn_;
  std::shared_ptr<ui::Switch> switchBtnHi_;
  std::string merroryCount_;
  std::shared_ptr<ui::Button> btnLogOut_;
  std::shared_ptr<ui::Label> labelVersion_;
};
