#pragma once

#include <memory>

#include "app/discovery/FriendsView.h"
#include "app/shell/screens/BaseViewController.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/segmented_control.h"

// The user's relations on three horizontally paged lists: friends (mutual follows), follows
// and fans, switched by a segmented control in the navigation bar. All three pages load as
// soon as the screen is built. Opened from the home tab. Main thread only.
class FriendListVC : public BaseViewController, public ui::ScrollViewDelegate {
  FOUNDATION_CLASS(FriendListVC)

 public:
  static constexpr double kSwitchDuration = 0.3;

  void viewDidLoad() override;

  void setSegMentCtrl();
  void segMentCtrlClicked();
  void showIndexPath(int index);
  void didEndDecelerating(ui::ScrollView& scroll) override;

  const std::shared_ptr<ui::SegmentedControl>& segMentCtrl() const { return segMentCtrl_; }
  const std::shared_ptr<ui::ScrollView>& scroView() const { return scroView_; }
  const std::shared_ptr<FriendsView>& friendView() const { return friendView_; }
  const std::shared_ptr<FriendsView>& fansView() const { return fansView_; }
  const std::shared_ptr<FriendsView>& foucsView() const { return foucsView_; }

 private:
  void scrollToSegment(int index);

  std::shared_ptr<ui::SegmentedControl> segMentCtrl_;
  std::shared_ptr<ui::ScrollView> scroView_;
  std::shared_ptr<FriendsView> friendView_;
  std::shared_ptr<FriendsView> fansView_;
  std::shared_ptr<FriendsView> foucsView_;
};
