#pragma once

#include <memory>
#include <vector>

#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

class GuardItems;

// The guard-angel list panel over the key window (tag 2000, shared with the guard panels):
// every guard angel as a badge in a three-column grid with pink lines between the cells. A
// tap anywhere closes it, shrinking into the bottom-right corner. Main thread only; the key
// window owns the panel.
class ShowPersonView : public ui::View {
  FOUNDATION_CLASS(ShowPersonView)

 public:
  static constexpr int kPanelTag = 2000;
  static constexpr double kPanelWidth = 270;
  static constexpr double kPanelHeight = 380;
  static constexpr double kGridWidth = 260;
  static constexpr double kLine = 0.6;
  static constexpr double kAnimationDuration = 0.3;

  using ui::View::View;

  // Null without a key window.
  static std::shared_ptr<ShowPersonView> ShowGuardPerson(const std::vector<std::shared_ptr<GuardItems>>& guards);
  bool isVisible() const { return window() != nullptr; }

  void setPersonList(const std::vector<std::shared_ptr<GuardItems>>& guards);
  void hiddenSelf();

  const std::shared_ptr<ui::View>& viewBg() const { return viewBg_; }
  const std::shared_ptr<ui::ScrollView>& scroView() const { return scroView_; }
  // The grid lines, in the order they were laid.
  const std::vector<std::shared_ptr<ui::View>>& lines() const { return lines_; }
  ui::Rect hiddenFrame() const { return hiddenFrame_; }

 private:
  std::shared_ptr<ui::View> messageView(ui::Rect frame, const GuardItems& guard);
  std::shared_ptr<ui::View> addLine(ui::Rect frame);

  std::shared_ptr<ui::View> viewBg_;
  std::shared_ptr<ui::ScrollView> scroView_;
  std::vector<std::shared_ptr<ui::View>> lines_;
  ui::Rect hiddenFrame_;
};
