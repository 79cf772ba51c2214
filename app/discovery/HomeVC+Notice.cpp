#include "app/discovery/HomeVC.h"

#include "app/shell/AppGeneral.h"
#include "app/shell/links/NamedScreens.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/screens/WebviewDetailsVC.h"
#include "platform/foundation/bundle.h"
#include "platform/net/image_loader.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

// The notice banner above the list, configured by the server: whether it shows, its picture
// and what a tap on it opens.

namespace {

constexpr double kCloseButtonSide = 40;

// What a tap on the banner opens, by "vcType".
enum NoticeTarget { kNoticeWebPage = 0, kNoticeVip = 1, kNoticeCoins = 2, kNoticeEarning = 3, kNoticeOutside = 4,
                    kNoticeOwnProfile = 5 };

std::string noticeText(const foundation::Value& config, const char* key) {
  return foundation::textOf(foundation::get(config, key));
}

int noticeNumber(const foundation::Value& config, const char* key) {
  return foundation::intValue(foundation::get(config, key));
}

}  // namespace

void HomeVC::getNotice() {
  std::weak_ptr<HomeVC> weak = weakSelf<HomeVC>();
  NetWorkConnect::manager()->postDataWith({}, kNoticeConfigPath, [weak](const foundation::Value& reply, const auto&) {
    auto screen = weak.lock();
    if (!screen || replyResult(reply) != kResultSuccess) return;
    screen->dicPush_ = AppGeneral::dictionaryWithJsonString(replyMessage(reply));
    if (screen->dicPush_ && !screen->dicPush_->is_object()) screen->dicPush_.reset();
    screen->setHeader();
  });
}

void HomeVC::setHeader() {
  if (viewHeader_) viewHeader_->removeFromSuperview();
  viewHeader_ = nullptr;
  const foundation::Value config = dicPush_.value_or(foundation::Value::object());
  if (noticeNumber(config, "isOpen") != 1 ||
      noticeText(config, "closeVersion") == foundation::Bundle::main().shortVersion()) {
    setInsetsBelow(kTopInset);
    return;
  }
  const double width = ui::Screen::main().bounds().width();
  const double height = width / 375 * 45;
  viewHeader_ = foundation::make<ui::View>(ui::Rect{0, kTopInset, width, height});
  view()->addSubview(viewHeader_);

  auto picture = foundation::make<ui::Button>(viewHeader_->bounds());
  ui::WebImage::setBackgroundImage(*picture, noticeText(config, "imgUrl"), ui::Image::named("homePush"));
  picture->addTarget(weakSelf<HomeVC>(), &HomeVC::btnNoticeClicked, ui::ControlEvent::TouchUpInside);
  viewHeader_->addSubview(picture);

  auto close = foundation::make<ui::Button>(
      ui::Rect{width - 50, (height - kCloseButtonSide) / 2, kCloseButtonSide, kCloseButtonSide});
  close->setImage(ui::Image::named("pop_close"));
  close->addTarget(weakSelf<HomeVC>(), &HomeVC::btnCloseClicked, ui::ControlEvent::TouchUpInside);
  viewHeader_->addSubview(close);

  setInsetsBelow(height + kTopInset);
}

void HomeVC::btnCloseClicked() {
  if (viewHeader_) viewHeader_->removeFromSuperview();
  viewHeader_ = nullptr;
  setInsetsBelow(kTopInset);
}

// Links open only over http and https: the banner comes from the server, and another scheme
// could start a call, a text message or another app.
void HomeVC::btnNoticeClicked() {
  const foundation::Value config = dicPush_.value_or(foundation::Value::object());
  const std::string link = noticeText(config, "linkUrl");
  switch (noticeNumber(config, "vcType")) {
    case kNoticeWebPage:
      if (net::isWebAddress(link)) {
        auto page = foundation::make<WebviewDetailsVC>();
        page->setUrlStr(link);
        shell::pushHidingTabBar(*this, page);
      }
      break;
    case kNoticeVip:
      checkLogin(&HomeVC::toVip);
      break;
    case kNoticeCoins:
      checkLogin(&HomeVC::toGoldCoins);
      break;
    case kNoticeEarning:
      checkLogin(&HomeVC::toMakeMoney);
      break;
    case kNoticeOutside:
      if (net::isWebAddress(link)) ui::Application::shared().openURL(link);
      break;
    case kNoticeOwnProfile:
      checkLogin(&HomeVC::toPersonInfo);
      break;
    default:
      break;
  }
}
