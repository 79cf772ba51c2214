/*
 * Builds the panel that shows a shake's result, runs its coin shower and takes it down again.
 * ShowShakeCoin puts a fresh panel on the window and hands the answer to createBottom, which picks
 * the coupon or the coin card. The end of the card's slide starts getCoinAction, which schedules
 * the coins one by one; each is placed, queued by tag and sent flying, and animationDidStop
 * removes it on landing. The landing count is shared by the whole file, whereas the tag queue
 * belongs to one panel.
 */
#include "app/discovery/ShowShakeCoinView.h"

#include <algorithm>
#include <cmath>

#include "app/shell/AppGeneral.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/ui/application.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/layer.h"
#include "platform/ui/path.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace {

// Shared by every panel: coins of an older shower still flying count towards a newer one.
int shakeFinishedCoins = 0;

// One engine serves every panel and is handed out by reference, so draws continue the sequence; a
// copy would repeat numbers. The seed is fixed, so each run of the app starts from the same engine
// state.
std::mt19937& shakeRandom() {
  static std::mt19937 engine(20160301);
  return engine;
}

ui::Size shakeScreenSize() { return ui::Screen::main().bounds().size; }

// A label in the system font of that size, centred, red.
std::shared_ptr<ui::Label> shakeLabel(ui::Rect frame, double fontSize, const std::string& text) {
  auto label = foundation::make<ui::Label>(frame);
  label->setFont(ui::Font::system(fontSize));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setTextColor(ui::Color::red());
  label->setText(text);
  return label;
}

}  // namespace

ShowShakeCoinView::~ShowShakeCoinView() { media::SystemSound::dispose(soundID_); }

int ShowShakeCoinView::finishedCoins() { return shakeFinishedCoins; }

int ShowShakeCoinView::randomBelow(int bound) {
  // The distribution needs its lower limit not above its upper one, and a bound of 0 would ask for
  // 0 to -1.
  if (bound < 1) return 0;
  return std::uniform_int_distribution<int>(0, bound - 1)(shakeRandom());
}

std::shared_ptr<ShowShakeCoinView> ShowShakeCoinView::ShowShakeCoin(const foundation::Value& answer) {
  auto window = ui::Application::shared().keyWindow();
  if (!window) return nullptr;
  // The search by tag starts with the window itself, hence the second test. The old panel goes at
  // once, without its closing animation.
  if (auto old = window->viewWithTag(kTag); old && old != window) old->removeFromSuperview();
  auto panel = foundation::make<ShowShakeCoinView>(window->bounds());
  window->addSubview(panel);
  window->bringSubviewToFront(panel.get());
  panel->setTag(kTag);
  panel->createBottom(answer);
  return panel;
}

void ShowShakeCoinView::createBottom(const foundation::Value& answer) {
  dicResult_ = answer;
  setBackgroundColor(ui::Color::white(0.2, 0.618));
  auto tap = foundation::make<ui::TapGestureRecognizer>();
  // The panel holds the recognizer, so a strong target would form a cycle.
  tap->addTarget(weakSelf<ShowShakeCoinView>(), &ShowShakeCoinView::hiddenShareView);
  addGestureRecognizer(tap);
  if (foundation::intValue(foundation::get(answer, "kind")) == 2) {
    createCoupons();
  } else {
    createCoin(foundation::longLongValue(foundation::get(answer, "coin_count")));
  }
}

void ShowShakeCoinView::createCoin(std::int64_t coins) {
  const auto [width, height] = shakeScreenSize();
  coinTagsArr_.clear();
  media::SystemSound::dispose(soundID_);
  soundID_ = media::SystemSound::create(foundation::Bundle::main().pathForResource("shake_coin_music", "mp3"));

  viewBottom_ = foundation::make<ui::View>();
  viewBottom_->setBackgroundColor(ui::Color::hex("f0cc4e"));
  viewBottom_->layer().setCornerRadius(8.8);
  addSubview(viewBottom_);
  bagView_ = foundation::make<ui::ImageView>(ui::Rect{10, 20, 256, 207});
  bagView_->setImage(ui::Image::named(coins != 0 ? "chest" : "shakeEmpty"));
  viewBottom_->addSubview(bagView_);

  viewCoin_ = foundation::make<ui::View>(bounds());
  viewCoin_->setUserInteractionEnabled(true);
  addSubview(viewCoin_);

  const std::string text = coins != 0 ? foundation::format("恭喜您获得 %ld 枚金币", static_cast<long>(coins))
                                      : std::string("换个姿势继续摇！");
  labelResult_ = shakeLabel({0, bagView_->frame().maxY() + 5, kCardWidth, ui::Font::system(20).lineHeight()}, 20, text);
  viewBottom_->addSubview(labelResult_);
  bringSubviewToFront(viewCoin_.get());

  // With a label 24 points high the card is 232 + 24 + 25 = 281 high, and on a 320 by 568 screen
  // it rests at x 22, y 83.5.
  const double cardHeight = labelResult_->frame().maxY() + 25;
  const ui::Rect shown{(width - kCardWidth) / 2, (height - cardHeight) / 2 - 60, kCardWidth, cardHeight};
  std::weak_ptr<ShowShakeCoinView> weak = weakSelf<ShowShakeCoinView>();
  slideCardIn(shown, [weak, coins](bool) {
    auto panel = weak.lock();
    if (panel && coins >= 1) panel->getCoinAction();
  });
}

void ShowShakeCoinView::createCoupons() {
  const auto [width, height] = shakeScreenSize();
  constexpr double kCouponWidth = 234;
  constexpr double kCouponHeight = 267;
  constexpr double kTitleWidth = 204;
  viewBottom_ = foundation::make<ui::View>();
  viewBottom_->setBackgroundColor(ui::Color::clear());
  addSubview(viewBottom_);
  imgCoupons_ = foundation::make<ui::ImageView>(ui::Rect{(width - kCouponWidth) / 2, 0, kCouponWidth, kCouponHeight});
  imgCoupons_->setImage(ui::Image::named("coupon"));
  // Image views ignore touches by default, and the button inside would then never be tapped.
  imgCoupons_->setUserInteractionEnabled(true);
  viewBottom_->addSubview(imgCoupons_);

  const std::string title = foundation::textOf(foundation::get(dicResult_, "coupon_title"));
  const double titleHeight = std::max(70.0, AppGeneral::sizeAutoline(title, 15, kTitleWidth));
  labelResult_ = shakeLabel({15, 90, kTitleWidth, titleHeight}, 15, title);
  labelResult_->setNumberOfLines(0);
  imgCoupons_->addSubview(labelResult_);

  // No action is attached here; the caller that receives the panel adds its own through
  // btnBottom().
  btnBottom_ = foundation::make<ui::Button>(ui::Rect{30, 202, 174, 35});
  btnBottom_->setImage(ui::Image::named("coupon_recharge"));
  imgCoupons_->addSubview(btnBottom_);

  slideCardIn({0, (height - kCouponHeight) / 2 - 60, width, kCouponHeight}, {});
}

// The card grows out of the window's top-right corner.
void ShowShakeCoinView::slideCardIn(ui::Rect frame, std::function<void(bool)> done) {
  viewBottom_->setFrame({shakeScreenSize().width, 0, 0, 0});
  // The animation captures the card alone, so the slide itself does not keep the panel alive.
  auto card = viewBottom_;
  ui::View::animate(
      kSlideDuration, 0, ui::AnimationOptions::None, [card, frame] { card->setFrame(frame); }, std::move(done));
}

void ShowShakeCoinView::getCoinAction() {
  shakeFinishedCoins = 0;
  media::SystemSound::play(soundID_);
  // Each coin keeps the panel: coins still scheduled fly on in a panel that was closed.
  auto panel = self<ShowShakeCoinView>();
  // The last coin starts at 1.39 s and flies for 1 s, so the shower lasts about 2.4 s.
  for (int i = 0; i < kCoinCount; ++i) {
    dispatch::Queue::main().after(kCoinInterval * i, [panel, i] { panel->initCoinViewWithInt(i); });
  }
}

void ShowShakeCoinView::initCoinViewWithInt(int index) {
  auto image = ui::Image::named(foundation::format("icon_coin_%d", index % 2 + 1));
  const ui::Size size = image ? image->size() : ui::Size{20, 20};
  auto coin = foundation::make<ui::ImageView>(ui::Rect{0, 0, size.width, size.height});
  coin->setImage(image);
  const int side = randomBelow(3) - 1;
  const int spread = randomBelow(40);
  // The chest's centre is in the card's coordinates, the coin's place in those of viewCoin_. A
  // card at y 83.5 puts the chest's centre, 123.5 down the card, at 207.
  const ui::Point chest = viewCoin_->convertPointFrom(bagView_->center(), viewBottom_.get());
  // side is -1, 0 or 1 and spread 0 to 39, so on a 320 point wide panel the coins end between x
  // 101 and 179.
  coin->setCenter({viewCoin_->bounds().midX() + side * spread - 20, chest.y});
  // Tags start at 1 because 0 is the default tag of a view, and a search for 0 would find
  // viewCoin_ itself.
  coin->setTag(index + 1);
  coinTagsArr_.push_back(index + 1);
  viewCoin_->addSubview(coin);
  // Comes after setCenter, since the flight reads the coin's centre as its end point.
  setAnimationWithLayer(*coin);
}

// From a random point under the bottom edge, over the top edge, into the coin's place,
// shrinking on the way.
void ShowShakeCoinView::setAnimationWithLayer(ui::View& coin) {
  const auto [width, height] = shakeScreenSize();
  const ui::Point end = coin.center();
  const ui::Point start{static_cast<double>(randomBelow(static_cast<int>(width))),
                        std::floor(height + coin.frame().height() - 10)};
  const int rise = randomBelow(static_cast<int>(end.y));
  // The control point lies above the top edge and pulls the curve upwards. For an end at y 207,
  // rise is 0 to 206 and the control's y runs from -207 to -104.
  const ui::Point control{end.x + (start.x - end.x) / 2, static_cast<double>(rise / 2) - end.y};
  ui::Path path;
  path.moveTo(start);
  path.addQuadCurveTo(end, control);
  auto flight = foundation::make<ui::KeyframeAnimation>("position");
  flight->path = std::move(path);

  // Between 1.0 and 1.9 in tenths; a coin that starts at 1.9 ends at 0.95.
  const double scale = 1 + randomBelow(10) * 0.1;
  auto shrink = foundation::make<ui::BasicAnimation>("transform.scale");
  shrink->fromValue = scale;
  shrink->toValue = scale / 2;
  shrink->timingFunction = ui::TimingFunction::EaseOut;

  auto group = foundation::make<ui::AnimationGroup>();
  group->animations = {flight, shrink};
  group->duration = kCoinFlight;
  // Together with the next line this holds the coin at its final size until animationDidStop
  // removes it; otherwise it could flash back to full size.
  group->fillMode = ui::FillMode::Forwards;
  group->removedOnCompletion = false;
  group->delegate = weakSelf<ShowShakeCoinView>();
  coin.layer().addAnimation(group, kCoinFlightKey);
}

void ShowShakeCoinView::animationDidStop(ui::Animation&, bool finished) {
  // A flight that was cut short neither takes a tag from the queue nor counts, so its shower may
  // end without the wobble.
  if (!finished) return;
  if (!coinTagsArr_.empty()) {
    // The callback does not tell which coin landed. All flights last equally long, so the oldest
    // tag in the queue is taken.
    if (auto landed = viewCoin_->viewWithTag(coinTagsArr_.front())) landed->removeFromSuperview();
    coinTagsArr_.pop_front();
  }
  // An exact match, so the chest wobbles once, at the 140th landing, and later ones pass by.
  if (++shakeFinishedCoins != kCoinCount) return;
  auto wobble = foundation::make<ui::BasicAnimation>("transform.rotation.z");
  wobble->fromValue = -0.2;
  wobble->toValue = 0.2;
  wobble->duration = 0.1;
  wobble->autoreverses = true;
  wobble->repeatCount = 4;
  bagView_->layer().addAnimation(wobble, kChestWobbleKey);
}

void ShowShakeCoinView::hiddenShareView() {
  // A strong hold, so the panel lives until the animation ends even if its owner drops it.
  auto panel = self<ShowShakeCoinView>();
  auto card = viewBottom_;
  const double width = shakeScreenSize().width;
  ui::View::animate(
      kSlideDuration, 0, ui::AnimationOptions::None,
      [panel, card, width] {
        if (card) card->setFrame({width, 0, 0, 0});
        panel->setAlpha(0);
      },
      [panel, card](bool) {
        panel->setAlpha(0);
        if (card) card->removeFromSuperview();
        panel->removeFromSuperview();
      });
}
