#include "app/discovery/FriendListVC.h"

#include <vector>

#include "platform/ui/navigation_item.h"
#include "platform/ui/screen.h"

void FriendListVC::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavStaus(1, "", true);
  setAutomaticallyAdjustsScrollViewInsets(false);
  setSegMentCtrl();
}

void FriendListVC::setSegMentCtrl() {
  segMentCtrl_ = foundation::make<ui::SegmentedControl>(std::vector<std::string>{" 好  友 ", " 关 注 ", " 粉 丝 "});
  segMentCtrl_->setFrame({0, 0, 135, 30});
  segMentCtrl_->setTintColor(ui::Color::white());
  segMentCtrl_->setSelectedSegmentIndex(0);
  segMentCtrl_->setTitleTextAttributes({ui::Color::white(), ui::Color::lightGray()}, ui::ControlState::Normal);
  segMentCtrl_->setBackgroundColor(ui::Color::clear());
  segMentCtrl_->addTarget(weakSelf<FriendListVC>(), &FriendListVC::segMentCtrlClicked, ui::ControlEvent::ValueChanged);
  navigationItem().setTitleView(segMentCtrl_);

  const ui::Size screen = ui::Screen::main().bounds().size;
  scroView_ = foundation::make<ui::ScrollView>(ui::Rect{0, 0, screen.width, screen.height});
  scroView_->setContentSize({3 * screen.width, scroView_->frame().height()});
  scroView_->setPagingEnabled(true);
  scroView_->setDelegate(weakSelf<FriendListVC>());
  view()->addSubview(scroView_);

  const auto base = weakSelf<BaseViewController>();
  const auto page = [&](int index, int type) {
    auto list = foundation::make<FriendsView>(ui::Rect{index * screen.width, 64, screen.width, screen.height}, base, type);
    scroView_->addSubview(list);
    return list;
  };
  friendView_ = page(0, FriendsView::kFriends);
  foucsView_ = page(1, FriendsView::kFollows);
  fansView_ = page(2, FriendsView::kFans);
}

void FriendListVC::segMentCtrlClicked() { scrollToSegment(segMentCtrl_->selectedSegmentIndex()); }

void FriendListVC::scrollToSegment(int index) {
  std::weak_ptr<ui::ScrollView> scroll = scroView_;
  const double x = index * scroView_->frame().width();
  ui::View::animate(kSwitchDuration, [scroll, x] {
    if (auto view = scroll.lock()) view->setContentOffset({x, view->contentOffset().y});
  });
}

void FriendListVC::showIndexPath(int index) {
  segMentCtrl_->setSelectedSegmentIndex(index);
  scrollToSegment(index);
}

void FriendListVC::didEndDecelerating(ui::ScrollView& scroll) {
  const double width = scroll.frame().width();
  if (&scroll != scroView_.get() || width <= 0) return;
  segMentCtrl_->setSelectedSegmentIndex(static_cast<int>(scroll.contentOffset().x / width));
}
