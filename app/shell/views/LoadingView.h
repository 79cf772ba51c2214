#pragma once

#include <memory>

#include "platform/ui/view.h"

// One dot of LoadingView.
class RSDotView : public ui::View {
  FOUNDATION_CLASS(RSDotView)

 public:
  using ui::View::View;
};

// A row of four pulsing dots, shown while a call is being set up. Main thread only.
class LoadingView : public ui::View {
  FOUNDATION_CLASS(LoadingView)

 public:
  static constexpr int kDotCount = 4;
  static constexpr double kPulseDuration = 0.7;
  static constexpr double kPulseStagger = 0.1;

  explicit LoadingView(ui::Rect frame = {});
  void didInit() override;

  // Rounds the view and lays out the dots afresh.
  void buildView();
  // The dots pulse one after the other, without end.
  void startAnimating();
  void stopAnimating();

  const std::shared_ptr<ui::View>& viewBg() const { return viewBg_; }

 private:
  std::shared_ptr<ui::View> viewBg_;
};
