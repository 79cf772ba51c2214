#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/timer.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

// The app's own rounded message box: the short toast of the application-server client and the
// screens, a titled box, and a small loading panel. At most one box is up at a time; a call
// made while one is up is dropped, not queued. The box lies in a clear background view that
// lets touches through to the screen under it. Class-level operations reach the box on show
// (the shared instance). Main thread only.
class CyHudView : public ui::View {
  FOUNDATION_CLASS(CyHudView)

 public:
  static constexpr double kWidth = 240;
  static constexpr double kHeight = 100;
  // How long a toast or titled box stays before it fades.
  static constexpr double kShowDuration = 0.4;
  static constexpr double kFadeDuration = 0.15;
  static constexpr double kFadeTransitionDuration = 0.4;
  static constexpr double kLoadingTick = 0.02;
  static constexpr double kLoadingTurnDuration = 0.01;
  static constexpr double kLoadingTurnDegrees = 10;

  using ui::View::View;

  // The toast; nothing when a box is up or the text is empty.
  static void showMessage(std::string_view text);
  // A box with a title over the details; nothing when a box is up.
  static void showTitle(std::string_view title, std::string_view details);
  // The loading panel with "正在加载".
  static void startAnimationWithView(ui::View& host);
  // A loading panel over the host, whose touches stop until stopShareView(); nothing when a box
  // is up. It does not go away by itself.
  static void startAnimation(std::string_view text, ui::View& host);
  // Takes down whatever box is up, at once; safe when none is.
  static void stopShareView();
  static bool isVisible();

  // The box, made when missing (240 x 100, rounded).
  static std::shared_ptr<CyHudView> shareInstance();
  // The background view, made with `frame` when missing.
  static std::shared_ptr<ui::View> getBgView(ui::Rect frame);
  static std::shared_ptr<ui::Label> getLabelTitle();
  static std::shared_ptr<ui::Label> getlabelDetails();
  static std::shared_ptr<ui::ImageView> getImageView();

  // Puts the box on the key window and schedules its hiding.
  void showHud();
  // Fades the box out and takes it down.
  void hidden();
  void setUpTimerOpenState(bool on);
  // One tick of the loading panel: the square turns another 10 degrees.
  void isAnimating();

  const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
  const std::shared_ptr<ui::Label>& labelDetails() const { return labelDetails_; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  double angle() const { return angle_; }

 private:
  void takeDown();

  std::shared_ptr<ui::Label> labelTitle_;
  std::shared_ptr<ui::Label> labelDetails_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<foundation::Timer> timer_;
  double angle_ = 0;
};
