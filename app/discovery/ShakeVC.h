#pragma once

#include <memory>

#include "app/discovery/ShowShakeCoinView.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/screens/BaseViewController.h"
#include "platform/media/system_sound.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

// The path of the shake; one of the request client's quiet paths.
// The text of the refusal when the server gives none.
inline constexpr const char* kShakeLimitText = "每天最多可摇3次，您今天的机会已经使用完毕";

// Shake for coins. Opening the screen marks today's shake key (the find tab's shake dot goes).
// A shake plays the shake sound, wobbles the picture and asks the server, one request at a
// time and none while a result panel is on the window; the server decides: coins or nothing
// (the coin panel), a coupon ("kind" 2), or no shakes left today (223, an alert). Main thread
// only.
class ShakeVC : public BaseViewController {
  FOUNDATION_CLASS(ShakeVC)

 public:
  static constexpr const char* kWobbleKey = "shakeAnimation";
  // The shake's refusal when the day's shakes are used up.
  static constexpr int kNoShakesLeft = 223;

  ~ShakeVC() override;
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool canBecomeFirstResponder() const override { return true; }

  void motionBegan(ui::EventSubtype, const ui::MotionEvent&) override {}
  void motionEnded(ui::EventSubtype motion, const ui::MotionEvent& event) override;
  void setViewFrames();
  void getNie();
  // The coupon's button: closes the panel and opens the coin store.
  void btnChargeClicked();

  const std::shared_ptr<ui::ScrollView>& scroView() const { return scroView_; }
  const std::shared_ptr<ui::ImageView>& imgBg() const { return imgBg_; }
  const std::shared_ptr<ui::ImageView>& imgShakeCoin() const { return imgShakeCoin_; }
  const std::shared_ptr<ui::Label>& labelType() const { return labelType_; }
  const std::shared_ptr<ShowShakeCoinView>& shakeView() const { return shakeView_; }
  media::SystemSoundID soundID() const { return soundID_; }
  bool isRequest() const { return isRequest_; }

 private:
  void onShake(const foundation::Value& reply);
  void makeShakeSound();

  std::shared_ptr<ui::ScrollView> scroView_;
  std::shared_ptr<ui::ImageView> imgBg_;
  std::shared_ptr<ui::ImageView> imgShakeCoin_;
  std::shared_ptr<ui::Label> labelType_;
  std::shared_ptr<ui::Button> btnGet_;
  std::shared_ptr<ShowShakeCoinView> shakeView_;
  media::SystemSoundID soundID_ = media::kNoSystemSound;
  bool isRequest_ = false;
};
