/*
 * Keeps two pagers, a segmented control and three bars on the same one of six ranking pages. The
 * page index is the common coordinate: index / 2 is the segment and index % 2 the day or all-time
 * list, so page 3 is the all-time list of segment 1. Taps scroll through moveContentTo, swipes
 * arrive in didEndDecelerating, and both end in rankViewGetDataWithTag, which loads an empty page.
 * viewDidLoad has to create both pagers before setRankingView and setUpHeadRank fill them.
 */
#include "app/discovery/rankings/RankingVC.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/ui/animation.h"
#include "platform/ui/layer.h"
#include "platform/ui/navigation_item.h"
#include "platform/ui/screen.h"

namespace {

// The header pager covers 64 to 109, which leaves 5 points between it and the content.
constexpr double kContentTop = 114;
// Room left under the content pager for the tab bar.
constexpr double kRankTabBarSpace = 50;

double rankScreenWidth() { return ui::Screen::main().bounds().width(); }

}  // namespace

const RankingVC::Page& RankingVC::pageAt(int page) {
  // The order is part of the arithmetic used elsewhere: segment s owns entries 2 * s (day) and 2 *
  // s + 1 (all-time). Indexes out of range are clamped, so -1 reads entry 0 and 9 reads entry 5.
  static const std::array<Page, kPageCount> pages{{
      {kTodayCharmRankPath, 2},
      {kAllCharmRankPath, 2},
      {kTodayCharmRankPath, 1},
      {kAllCharmRankPath, 1},
      {kTodayHouseRankPath, 0},
      {kAllHouseRankPath, 0},
  }};
  return pages[static_cast<std::size_t>(std::clamp(page, 0, kPageCount - 1))];
}

void RankingVC::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The frames below already start under the navigation bar at 64; automatic insets would push the
  // content down a second time.
  setAutomaticallyAdjustsScrollViewInsets(false);
  setNavStaus(1, "", false);
  setSegMentCtrl();
  const auto [width, height] = ui::Screen::main().bounds().size;

  scroViewUp_ = foundation::make<ui::ScrollView>(ui::Rect{0, 64, width, kHeaderHeight});
  scroViewUp_->setContentSize({3 * width, kHeaderHeight});
  scroViewUp_->setPagingEnabled(true);
  scroViewUp_->setShowsHorizontalScrollIndicator(false);
  scroViewUp_->setShowsVerticalScrollIndicator(false);
  scroViewUp_->setDelegate(weakSelf<RankingVC>());
  view()->addSubview(scroViewUp_);

  const double pagerHeight = height - kContentTop - kRankTabBarSpace;
  scroView_ = foundation::make<ui::ScrollView>(ui::Rect{0, kContentTop, width, pagerHeight});
  scroView_->setContentSize({kPageCount * width, pagerHeight});
  scroView_->setPagingEnabled(true);
  scroView_->setDelegate(weakSelf<RankingVC>());
  view()->addSubview(scroView_);

  setRankingView();
  setUpHeadRank();
}

void RankingVC::setSegMentCtrl() {
  segMentCtrl_ = foundation::make<ui::SegmentedControl>(std::vector<std::string>{" 魅力榜 ", " 富豪榜 ", " 豪宅榜 "});
  segMentCtrl_->setFrame({0, 0, 135, 30});
  segMentCtrl_->setTintColor(ui::Color::white());
  segMentCtrl_->setSelectedSegmentIndex(0);
  segMentCtrl_->setTitleTextAttributes({ui::Color::white(), ui::Color::hex("808080")}, ui::ControlState::Normal);
  segMentCtrl_->setBackgroundColor(ui::Color::clear());
  segMentCtrl_->layer().setBorderColor(ui::Color::white());
  segMentCtrl_->layer().setBorderWidth(1);
  segMentCtrl_->layer().setCornerRadius(15);
  segMentCtrl_->addTarget(weakSelf<RankingVC>(), &RankingVC::segMentCtrlClicked, ui::ControlEvent::ValueChanged);
  navigationItem().setTitleView(segMentCtrl_);
}

void RankingVC::setRankingView() {
  const double width = rankScreenWidth();
  const double height = scroView_->frame().height();
  pages_.clear();
  for (int p = 0; p < kPageCount; ++p) {
    auto list = foundation::make<RankListView>(ui::Rect{p * width, 0, width, height}, ui::TableViewStyle::Plain);
    scroView_->addSubview(list);
    list->setTag(kFirstPageTag + p);
    list->setWeakVC(weakSelf<RankingVC>());
    list->setUpRequestUrl(pageAt(p).path, pageAt(p).sex);
    pages_.push_back(list);
  }
  // Only the first page loads here, after its path is set; the other five wait until they are
  // shown.
  pages_.front()->getData();
}

void RankingVC::setUpHeadRank() {
  const double width = rankScreenWidth();
  bars_.clear();
  // The screen owns the bars and the bars keep their closures, so a strong capture would keep the
  // screen alive.
  std::weak_ptr<RankingVC> weak = weakSelf<RankingVC>();
  for (int s = 0; s < 3; ++s) {
    auto bar = SelectView::initWithArray({"日榜", "总榜"}, [weak](const std::string& title, int tag) {
      if (auto screen = weak.lock()) screen->refreashScroViewContentOffest(tag, title);
    });
    bar->setTag(kFirstBarTag + s);
    bar->setFrame({s * width, 0, width, kHeaderHeight});
    scroViewUp_->addSubview(bar);
    bars_.push_back(bar);
  }
}

std::shared_ptr<RankListView> RankingVC::page(int page) const {
  if (page < 0 || page >= static_cast<int>(pages_.size())) return nullptr;
  return pages_[static_cast<std::size_t>(page)];
}

std::shared_ptr<SelectView> RankingVC::bar(int segment) const {
  if (segment < 0 || segment >= static_cast<int>(bars_.size())) return nullptr;
  return bars_[static_cast<std::size_t>(segment)];
}

// Pages are looked up in the screen's own list: a card's button carries its entry's index as
// its tag, which may equal a page's.
void RankingVC::rankViewGetDataWithTag(int index) {
  auto list = page(index);
  if (list && list->muArrayData().empty()) list->getData();
}

void RankingVC::moveContentTo(int index, bool andHeader) {
  const double width = rankScreenWidth();
  auto content = scroView_;
  auto header = scroViewUp_;
  auto chosenBar = bar(index / 2);
  // The closure copies the view pointers and never touches the screen itself. With a width of 375,
  // index 3 moves the content to 1125 and the header, when asked to follow, to 375. A header move
  // also puts the bar back on its first button, since segment changes land on the day list.
  ui::View::animate(kSwitchDuration, 0, ui::AnimationOptions::None, [=] {
    content->setContentOffset({index * width, content->contentOffset().y});
    if (!andHeader) return;
    header->setContentOffset({(index / 2) * width, header->contentOffset().y});
    if (chosenBar) chosenBar->setSelectIndex(0);
  });
}

void RankingVC::segMentCtrlClicked() {
  const int segment = segMentCtrl_->selectedSegmentIndex();
  // A negative index means no segment is selected, so there is no page to move to.
  if (segment < 0) return;
  moveContentTo(2 * segment, true);
  rankViewGetDataWithTag(2 * segment);
}

void RankingVC::refreashScroViewContentOffest(int, const std::string& title) {
  // The title decides, not the tag: "总榜" under segment 1 gives 2 * 1 + 1 = 3. No selected segment
  // counts as segment 0.
  const int index = 2 * std::max(segMentCtrl_->selectedSegmentIndex(), 0) + (title == "日榜" ? 0 : 1);
  // The header already shows this segment, and moving it too would reset the bar to its first
  // button and undo the tap.
  moveContentTo(index, false);
  rankViewGetDataWithTag(index);
}

void RankingVC::didEndDecelerating(ui::ScrollView& scroll) {
  const double width = rankScreenWidth();
  const double x = scroll.contentOffset().x;
  // Both pagers report here, so the address tells which one came to rest. A content offset of 1125
  // at width 375 gives page 3, segment 1 and the bar's second button.
  if (&scroll == scroView_.get()) {
    const int index = static_cast<int>(std::floor(x / width));
    const int segment = static_cast<int>(std::floor(x / width / 2));
    segMentCtrl_->setSelectedSegmentIndex(segment);
    auto header = scroViewUp_;
    ui::View::animate(kSwitchDuration, 0, ui::AnimationOptions::None, [=] {
      header->setContentOffset({segment * width, header->contentOffset().y});
    });
    if (auto chosen = bar(segment)) chosen->setSelectIndex(index % 2);
    rankViewGetDataWithTag(index);
  } else if (&scroll == scroViewUp_.get()) {
    // A header offset of 750 at width 375 gives segment 2, so the content goes to page 4, the day
    // list of that segment.
    const int segment = static_cast<int>(std::floor(x / width));
    segMentCtrl_->setSelectedSegmentIndex(segment);
    auto content = scroView_;
    ui::View::animate(kSwitchDuration, 0, ui::AnimationOptions::None, [=] {
      content->setContentOffset({2 * segment * width, content->contentOffset().y});
    });
    if (auto chosen = bar(segment)) chosen->setSelectIndex(0);
    rankViewGetDataWithTag(static_cast<int>(std::floor(2 * x / width)));
  }
}

// Takes the same path as a tap on the segment; it needs the control and pagers that viewDidLoad
// creates.
void RankingVC::showIndexPath(int segment) {
  segMentCtrl_->setSelectedSegmentIndex(segment);
  segMentCtrlClicked();
}
