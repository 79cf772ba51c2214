#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/discovery/rankings/RankListView.h"
#include "app/shell/screens/BaseViewController.h"
#include "app/shell/views/SelectView.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/segmented_control.h"

// The ranking paths; charm and wealth share theirs, told apart by "sex" 2 and 1.
inline constexpr const char* kTodayCharmRankPath = "/velqo/todaycharmranklist";
inline constexpr const char* kAllCharmRankPath = "/velqo/allcharmranklist";
inline constexpr const char* kTodayHouseRankPath = "/velqo/todayhouseranklist";
inline constexpr const char* kAllHouseRankPath = "/velqo/allhouseranklist";

// The root screen of the rankings tab: charm, wealth and mansions (a segmented control in the
// navigation bar), each as a day list and an all-time list (a two-button bar under it), six
// pages side by side in a paging content pager under a three-page header pager. The pagers,
// the segments and the bars keep in step. A page is requested the first time it is shown and
// again while it is empty; pulling it down always asks again. Main thread only.
class RankingVC : public BaseViewController, public ui::ScrollViewDelegate {
  FOUNDATION_CLASS(RankingVC)

 public:
  static constexpr int kPageCount = 6;
  static constexpr int kFirstPageTag = 300;
  static constexpr int kFirstBarTag = 200;
  static constexpr double kHeaderHeight = 45;
  static constexpr double kSwitchDuration = 0.3;

  // One page: its path and its "sex" (0 sends none).
  struct Page {
    const char* path;
    int sex;
  };
  static const Page& pageAt(int page);

  void viewDidLoad() override;
  void setSegMentCtrl();
  void setRankingView();
  void setUpHeadRank();

  void segMentCtrlClicked();
  // A bar button: "日榜" shows the day list of the current kind, else the all-time list.
  void refreashScroViewContentOffest(int tag, const std::string& title);
  void didEndDecelerating(ui::ScrollView& scroll) override;
  // Requests the page unless it holds entries.
  void rankViewGetDataWithTag(int page);
  void showIndexPath(int segment);

  const std::shared_ptr<ui::SegmentedControl>& segMentCtrl() const { return segMentCtrl_; }
  const std::shared_ptr<ui::ScrollView>& scroViewUp() const { return scroViewUp_; }
  const std::shared_ptr<ui::ScrollView>& scroView() const { return scroView_; }
  // Null outside 0...5 and 0...2.
  std::shared_ptr<RankListView> page(int page) const;
  std::shared_ptr<SelectView> bar(int segment) const;

 private:
  void moveContentTo(int page, bool andHeader);

  std::shared_ptr<ui::SegmentedControl> segMentCtrl_;
  std::shared_ptr<ui::ScrollView> scroViewUp_;
  std::shared_ptr<ui::ScrollView> scroView_;
  std::vector<std::shared_ptr<RankListView>> pages_;
  std::vector<std::shared_ptr<SelectView>> bars_;
};
