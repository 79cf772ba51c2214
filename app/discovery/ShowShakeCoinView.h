#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <random>

#include "platform/foundation/value.h"
#include "platform/media/system_sound.h"
#include "platform/ui/animation.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"

// The result of a shake, laid over the whole key window (tag 2001) and closed by a tap
// anywhere. "kind" 2 shows a coupon with a recharge button; any other kind a card with a chest
// and the coins won, followed, when coins were won, by a shower of kCoinCount coins flying into
// the chest, which wobbles once the last has landed. Main thread only.
class ShowShakeCoinView : public ui::View, public ui::AnimationDelegate {
  FOUNDATION_CLASS(ShowShakeCoinView)

 public:
  static constexpr int kTag = 2001;
  static constexpr int kCoinCount = 140;
  static constexpr double kCoinInterval = 0.01;
  static constexpr double kCoinFlight = 1.0;
  static constexpr double kSlideDuration = 0.25;
  static constexpr double kCardWidth = 276;
  static constexpr const char* kCoinFlightKey = "position and transform";
  static constexpr const char* kChestWobbleKey = "bagShakeAnimation";

  using ui::View::View;
  ~ShowShakeCoinView() override;

  // Replaces any panel on the key window with a new one for the shake's answer; null without
  // a key window.
  static std::shared_ptr<ShowShakeCoinView> ShowShakeCoin(const foundation::Value& answer);
  void createBottom(const foundation::Value& answer);
  void createCoin(std::int64_t coins);
  void createCoupons();
  // The shower: kCoinCount coins, one every kCoinInterval.
  void getCoinAction();
  void initCoinViewWithInt(int index);
  void setAnimationWithLayer(ui::View& coin);
  void animationDidStop(ui::Animation& animation, bool finished) override;
  // Slides the card out and fades the panel, then takes both off the window.
  void hiddenShareView();

  // The coins that finished flying since the last shower began, over every panel.
  static int finishedCoins();

  const foundation::Value& dicResult() const { return dicResult_; }
  const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
  const std::shared_ptr<ui::ImageView>& bagView() const { return bagView_; }
  const std::shared_ptr<ui::View>& viewCoin() const { return viewCoin_; }
  const std::deque<int>& coinTagsArr() const { return coinTagsArr_; }
  const std::shared_ptr<ui::ImageView>& imgCoupons() const { return imgCoupons_; }
  const std::shared_ptr<ui::Button>& btnBottom() const { return btnBottom_; }
  const std::shared_ptr<ui::Label>& labelResult() const { return labelResult_; }

 private:
  // A whole number from 0 to bound - 1 (0 for a bound below 1).
  static int randomBelow(int bound);
  void slideCardIn(ui::Rect frame, std::function<void(bool)> done);

  foundation::Value dicResult_;
  std::shared_ptr<ui::View> viewBottom_;
  std::shared_ptr<ui::ImageView> bagView_;
  std::shared_ptr<ui::View> viewCoin_;
  std::deque<int> coinTagsArr_;
  media::SystemSoundID soundID_ = media::kNoSystemSound;
  std::shared_ptr<ui::ImageView> imgCoupons_;
  std::shared_ptr<ui::Button> btnBottom_;
  std::shared_ptr<ui::Label> labelResult_;
};
