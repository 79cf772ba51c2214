/*
 * Shows pairs of users in a fixed set of rows and pages through them with a flip that runs down
 * the list. Each timer tick starts the flip of the first row and moves the shared page start; when
 * a row's flip ends, the row gets its new pair and the next row's flip begins. The page start
 * outlives the view, so a new list continues at the page an earlier one had reached.
 */
#include "app/calls/PhoneListView.h"

#include <algorithm>

#include "app/calls/InCallMD.h"
#include "app/calls/OnPhoneCell.h"
#include "platform/foundation/shared.h"
#include "platform/ui/screen.h"

namespace {

// The page start lives as long as the process (dropped with the other shared objects).
struct PhoneListPage {
  std::size_t start = 0;
};

}  // namespace

PhoneListView::PhoneListView(ui::Rect frame) : ui::View(frame) {}

void PhoneListView::didInit() {
  ui::View::didInit();
  numCount_ = ui::Screen::main().bounds().height() < kTallScreen ? 3 : 5;
  slideContainerView_ = foundation::make<ui::ScrollView>();
  slideContainerView_->setPagingEnabled(true);
  slideContainerView_->setShowsVerticalScrollIndicator(false);
  slideContainerView_->setShowsHorizontalScrollIndicator(false);
  slideContainerView_->setScrollsToTop(false);
  slideContainerView_->setBounces(false);
  slideContainerView_->setDelegate(weakSelf<PhoneListView>());
  addSubview(slideContainerView_);
}

PhoneListView::~PhoneListView() { closeTimer(); }

std::size_t PhoneListView::pageStart() { return foundation::Shared<PhoneListPage>::instance()->start; }

std::shared_ptr<InCallChatingList> PhoneListView::pairAt(std::size_t index) const {
  // The pairs may be fewer than the rows, or none at all.
  if (buttons_.empty()) return nullptr;
  // Wraps around, so with 3 pairs and 5 rows the last two rows repeat pairs 0 and 1. It also
  // covers a saved page start beyond a shorter list.
  return buttons_[index % buttons_.size()];
}

void PhoneListView::setupViews(const std::vector<std::shared_ptr<InCallChatingList>>& pairs) {
  buttons_ = pairs;
  focusNews_ = pairs;
  slideContainerView_->setFrame(bounds());
  const double width = bounds().width();
  for (int i = 0; i < numCount_; ++i) {
    auto row = OnPhoneCell::load();
    if (!row) continue;
    row->setFrame({0, OnPhoneCell::kRowHeight * i, width, OnPhoneCell::kRowHeight});
    row->setTag(i);
    // Rows first show the pairs from 0 on; the flips started below then bring in the saved page.
    row->setDetails(pairAt(static_cast<std::size_t>(i)));
    slideContainerView_->addSubview(row);
    rows_.push_back(row);
  }
  slideContainerView_->setContentSize({width, std::max(bounds().height(), OnPhoneCell::kRowHeight)});
  addAnimation();
  reStartTimer();
}

void PhoneListView::reStartTimer() {
  closeTimer();
  std::weak_ptr<PhoneListView> weak = weakSelf<PhoneListView>();
  // The weak pointer lets the view go away while the repeating timer is scheduled; the destructor
  // stops the timer.
  timer_ = foundation::Timer::scheduled(tickInterval(), true, [weak](foundation::Timer&) {
    if (auto list = weak.lock()) list->scrollTimer();
  });
}

void PhoneListView::closeTimer() { foundation::stopTimer(timer_); }

void PhoneListView::scrollTimer() {
  currentIndex_ = 0;
  addAnimation();
  auto page = foundation::Shared<PhoneListPage>::instance();
  page->start += static_cast<std::size_t>(numCount_);
  // With 7 pairs and 5 rows the start goes 0, 5, and then 10 is past the end and becomes 0. The
  // page at 5 shows pairs 5, 6, 0, 1, 2.
  if (page->start >= buttons_.size()) page->start = 0;
}

void PhoneListView::addAnimation() {
  // Covers a list without rows, where there is nothing to flip.
  if (currentIndex_ < 0 || static_cast<std::size_t>(currentIndex_) >= rows_.size()) return;
  auto flip = foundation::make<ui::Transition>("oglFlip");
  flip->subtype = "fromBottom";
  flip->duration = kFlipDuration;
  flip->delegate = weakSelf<PhoneListView>();
  rows_[static_cast<std::size_t>(currentIndex_)]->layer().addAnimation(flip, kAnimationKey);
}

void PhoneListView::animationDidStop(ui::Animation&, bool finished) {
  // An interrupted flip ends the chain; the next tick starts again at the first row.
  if (!finished) return;
  if (static_cast<std::size_t>(currentIndex_) >= rows_.size()) currentIndex_ = 0;
  if (rows_.empty()) return;
  const std::size_t row = static_cast<std::size_t>(currentIndex_);
  rows_[row]->setDetails(pairAt(pageStart() + row));
  ++currentIndex_;
  if (static_cast<std::size_t>(currentIndex_) < rows_.size()) addAnimation();
}
