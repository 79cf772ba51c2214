#pragma once

#include <functional>
#include <memory>

#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"

// The sex slider of the random-call tab: the woman on the left, the man on the right and a
// handle between them. Dragging the handle to a side and letting go chooses that side: the
// side's button pulses, the handle slides back to the centre and then the callback hears the
// sex (1 man, 2 woman). Let go between the sides, the handle only slides back. Main thread only.
class SliderSelectView : public ui::View {
  FOUNDATION_CLASS(SliderSelectView)

 public:
  using SelectSex = std::function<void(int sex)>;

  static constexpr int kMan = 1;
  static constexpr int kWoman = 2;
  static constexpr int kNoChoice = 3;
  static constexpr double kMargin = 10;
  // How near a side the handle counts as there.
  static constexpr double kSnap = 5;
  static constexpr double kPulseScale = 1.45;
  static constexpr double kPulseDuration = 0.3;
  static constexpr double kReturnDuration = 0.56;

  SliderSelectView(ui::Rect frame, SelectSex selectSex);
  void didInit() override;

  void paningGestureReceive(ui::GestureRecognizer& pan);
  void moveViewWithX(double dx);
  void setSex(int sex);
  // The buttons' taps do nothing.
  void buttonGroupeClicked() {}

  const std::shared_ptr<ui::Button>& btnWoman() const { return btnWoman_; }
  const std::shared_ptr<ui::Button>& btnMan() const { return btnMan_; }
  const std::shared_ptr<ui::Button>& btnCenter() const { return btnCenter_; }
  bool isMoving() const { return isMoving_; }

 private:
  void setViews();
  std::shared_ptr<ui::Button> buttonWithFrame(ui::Rect frame, int tag);
  // Where the handle rests.
  double centreX() const;

  std::shared_ptr<ui::Button> btnWoman_;
  std::shared_ptr<ui::Button> btnMan_;
  std::shared_ptr<ui::Button> btnCenter_;
  ui::Point startTouch_;
  bool isMoving_ = false;
  SelectSex selectSex_;
};
