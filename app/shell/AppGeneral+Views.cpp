#include "app/shell/AppGeneral.h"

#include <utility>

#include "app/shell/screens/CusTabBarController.h"
#include "app/shell/views/CyHudView.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/format.h"
#include "platform/foundation/text.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"

namespace {

// Full-window popup panels that feature screens open over the key window carry this tag.
constexpr int kPopupPanelTag = 2000;
constexpr double kToastFontSize = 15;
constexpr double kToastMargin = 10;
constexpr double kEmptyStateHeight = 300;
constexpr double kEmptyStateImageTop = 60;
constexpr double kEmptyStateLabelHeight = 14;
constexpr double kDoubleTapGuard = 0.3;
constexpr double kFlightSide = 20;
constexpr double kFlightDuration = 0.8;
constexpr double kFlightRise = 400;
constexpr const char* kFlightKey = "buy";

// A clear view of that width holding the picture (centred, at the top offset) over a centred
// line of text.
std::shared_ptr<ui::View> emptyState(const std::string& text, double width, const char* image, ui::Size imageSize,
                                     double labelGap, const char* textColor) {
  auto view = foundation::make<ui::View>(ui::Rect{0, 0, width, kEmptyStateHeight});
  view->setBackgroundColor(ui::Color::clear());
  auto picture = foundation::make<ui::ImageView>(
      ui::Rect{(width - imageSize.width) / 2, kEmptyStateImageTop, imageSize.width, imageSize.height});
  picture->setImage(ui::Image::named(image));
  view->addSubview(picture);
  auto label =
      foundation::make<ui::Label>(ui::Rect{0, picture->frame().maxY() + labelGap, width, kEmptyStateLabelHeight});
  label->setText(text);
  label->setFont(ui::Font::system(14));
  label->setTextColor(ui::Color::hex(textColor));
  label->setTextAlignment(ui::TextAlignment::Center);
  view->addSubview(label);
  return view;
}

}  // namespace

void AppGeneral::showMessage(const std::string& text, double delay) {
  if (text.empty()) return;
  auto window = ui::Application::shared().keyWindow();
  if (!window) return;
  // A toast closes an open popup panel.
  if (auto panel = window->viewWithTag(kPopupPanelTag)) panel->removeFromSuperview();
  auto hud = ui::ProgressHud::show(*window, true);
  hud->setMode(ui::ProgressHudMode::Text);
  hud->setLabelText(text);
  hud->setLabelFont(ui::Font::system(kToastFontSize));
  hud->setMargin(kToastMargin);
  hud->setRemoveFromSuperViewOnHide(true);
  std::weak_ptr<ui::ProgressHud> weak = hud;
  dispatch::Queue::global().async([weak, delay] {
    dispatch::Queue::main().async([weak, delay] {
      if (auto shown = weak.lock()) shown->hide(true, delay);
    });
  });
}

std::shared_ptr<ui::View> AppGeneral::DefaultMessage(const std::string& text) {
  return emptyState(text, ui::Screen::main().bounds().width(), "gc_big", {64, 58}, 10, "b9b9bd");
}

std::shared_ptr<ui::View> AppGeneral::DefaultNormalMessage(const std::string& text, double width) {
  return emptyState(text, width, "no_data", {55, 105}, 20, "666666");
}

std::shared_ptr<ui::Button> AppGeneral::buttonWithFrame(ui::Rect frame) {
  return foundation::make<ui::Button>(frame, ui::ButtonType::Custom);
}

void AppGeneral::callPhone(const std::string& number, ui::View& host) {
  const std::string& model = ui::Device::current().model();
  if (model == "iPod touch" || model == "iPad" || model == "iPhone Simulator") {
    CyHudView::showMessage("您的设备不能打电话!");
    return;
  }
  std::string digits = number;
  for (const char* separator : {"-", " ", "."}) digits = foundation::text::replaceAll(digits, separator, "");
  auto dialer = foundation::make<ui::WebView>(ui::Rect{});
  host.addSubview(dialer);
  dialer->loadRequest(foundation::format("telprompt:%@", digits));
}

void AppGeneral::resetButton(const std::shared_ptr<ui::Button>& button) {
  if (!button) return;
  button->setEnabled(false);
  std::weak_ptr<ui::Button> weak = button;
  dispatch::Queue::main().after(kDoubleTapGuard, [weak] {
    if (auto guarded = weak.lock()) guarded->setEnabled(true);
  });
}

void AppGeneral::addAnimationWithCenter(ui::Point center, ui::Point start, ui::Point end,
                                        std::shared_ptr<ui::Image> image, ui::Layer& superLayer,
                                        std::function<void()> complete) {
  auto self = sharedInstance();
  auto layer = foundation::make<ui::Layer>();
  layer->setContents(std::move(image));
  layer->setFrame({center.x - kFlightSide / 2, center.y - kFlightSide / 2, kFlightSide, kFlightSide});
  layer->setOpacity(1);
  superLayer.addSublayer(layer);
  self->layerAnimation_ = layer;
  self->animationComplete_ = std::move(complete);

  // The curve's control point is worked out in single precision, as it always was.
  const float controlX = static_cast<float>(start.x) + static_cast<float>(end.x - start.x) / 3;
  const float controlY = static_cast<float>(start.y) + static_cast<float>(end.y - start.y) / 2 - kFlightRise;
  ui::Path path;
  path.moveTo(start);
  path.addQuadCurveTo(end, {controlX, controlY});
  auto flight = foundation::make<ui::KeyframeAnimation>("position");
  flight->path = std::move(path);
  flight->duration = kFlightDuration;
  flight->timingFunction = ui::TimingFunction::EaseIn;
  flight->autoreverses = false;
  flight->removedOnCompletion = false;
  flight->fillMode = ui::FillMode::Forwards;
  flight->delegate = self->weakSelf<AppGeneral>();
  layer->addAnimation(std::move(flight), kFlightKey);
}

void AppGeneral::animationDidStop(ui::Animation&, bool) {
  if (layerAnimation_) layerAnimation_->removeFromSuperlayer();
  // The shared instance outlives every screen: a completion kept after it ran would keep
  // whatever it holds.
  if (auto complete = std::exchange(animationComplete_, nullptr)) complete();
}

void AppGeneral::move(ui::Layer& layer) { layer.removeFromSuperlayer(); }

void AppGeneral::toDetailPushInfo(const foundation::Value&, ui::NavigationController*) {}

void AppGeneral::addShopingGoods(std::int64_t count) {
  goodCount_ = count;
  if (auto tabs = rootTabBar()) tabs->setShoppingGoods(count);
}
