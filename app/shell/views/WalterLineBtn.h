#pragma once

#include <memory>

#include "platform/base/timer.h"
#include "platform/ui/button.h"
#include "platform/ui/color.h"

// A round picture button whose lower part fills with gently waving green water; the chat screen
// shows the progress of the call permission with it. A full level clears the water for good.
// Main thread only.
class WalterLineBtn : public ui::Button {
  FOUNDATION_CLASS(WalterLineBtn)

 public:
  static constexpr double kWaveTick = 0.02;

  // initWithFrame:andImge:
  WalterLineBtn(ui::Rect frame, std::shared_ptr<ui::Image> image);
  ~WalterLineBtn() override;
  void didInit() override;

  // The water stands `level` points high; the wave runs while the button is not full.
  void setCurrentLine(double level);
  void closeTimer();
  void animateWave();
  void drawRect(ui::GraphicsContext& context, ui::Rect rect) override;

  ui::Color currentWaterColor() const { return currentWaterColor_; }
  float a() const { return a_; }
  float b() const { return b_; }
  bool jia() const { return jia_; }
  float currentLinePointY() const { return currentLinePointY_; }
  bool isWaving() const { return timer_ != nullptr; }

 private:
  std::shared_ptr<ui::Image> image_;
  ui::Color currentWaterColor_ = ui::Color::rgb(36, 199, 58);
  std::shared_ptr<foundation::Timer> timer_;
  float a_ = 1.5F;
  float b_ = 0;
  bool jia_ = false;
  float currentLinePointY_ = 0;
};
