#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/base/timer.h"
#include "platform/ui/animation.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

class InCallChatingList;
class OnPhoneCell;

// The flipping list of the pairs in a call: 3 rows on a screen under 568 pt high, else 5. On
// every tick of its timer the rows flip one after another from the top, 0.5 s each, and each
// row shows the next page's pair when its own flip ends. Pair indices past the end wrap; with
// no pairs the rows stay empty. The page start is one value for the whole process. Main thread
// only.
class PhoneListView : public ui::View, public ui::ScrollViewDelegate, public ui::AnimationDelegate {
  FOUNDATION_CLASS(PhoneListView)

 public:
  static constexpr const char* kAnimationKey = "animation";
  static constexpr double kFlipDuration = 0.5;
  static constexpr double kTallScreen = 568;

  explicit PhoneListView(ui::Rect frame = {});
  void didInit() override;
  ~PhoneListView() override;

  // Called once, with the pairs of the reply.
  void setupViews(const std::vector<std::shared_ptr<InCallChatingList>>& pairs);
  void reStartTimer();
  void closeTimer();
  void scrollTimer();
  void addAnimation();
  void animationDidStop(ui::Animation& animation, bool finished) override;

  // The first pair of the current page, shared by every list of the process.
  static std::size_t pageStart();
  // The timer's period: half a second per row and half a second more.
  double tickInterval() const { return static_cast<double>(numCount_) * kFlipDuration + kFlipDuration; }

  int numCount() const { return numCount_; }
  int currentIndex() const { return currentIndex_; }
  const std::vector<std::shared_ptr<OnPhoneCell>>& rows() const { return rows_; }
  const std::shared_ptr<ui::ScrollView>& slideContainerView() const { return slideContainerView_; }
  const std::shared_ptr<foundation::Timer>& timer() const { return timer_; }

 private:
  // The pair shown for that index, wrapped; none when there are no pairs.
  std::shared_ptr<InCallChatingList> pairAt(std::size_t index) const;

  std::shared_ptr<ui::ScrollView> slideContainerView_;
  std::vector<std::shared_ptr<InCallChatingList>> buttons_;
  std::vector<std::shared_ptr<InCallChatingList>> focusNews_;
  std::vector<std::shared_ptr<OnPhoneCell>> rows_;
  int numCount_ = 5;
  int currentIndex_ = 0;
  std::shared_ptr<foundation::Timer> timer_;
};
