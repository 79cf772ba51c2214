/*
 * Builds the tabs from a bundled list and later swaps their icons and updates a count badge.
 * viewDidLoad creates the tabs, and the marks address them by fixed position through setImages, so
 * the order of the list matters. Icon changes asked for before the tabs exist are dropped, while
 * the unread state is still remembered in isShowPoint_. The badge label is created on the first
 * count and reused afterwards.
 */
#include "app/shell/screens/CusTabBarController.h"

#include <string>
#include <vector>

#include "app/shell/AppGeneral.h"
#include "app/shell/links/NamedScreens.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/animation.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kBadgeFontSize = 10;

std::shared_ptr<ui::Image> asDrawn(const std::string& name) {
  auto image = ui::Image::named(name);
  // AlwaysOriginal keeps the picture's own colours, where a tab bar would otherwise tint it. A
  // missing picture gives null rather than a crash.
  return image ? image->withRenderingMode(ui::RenderingMode::AlwaysOriginal) : nullptr;
}

}  // namespace

void CusTabBarController::viewDidLoad() {
  ui::TabBarController::viewDidLoad();
  createViewControllers();
}

void CusTabBarController::createViewControllers() {
  const foundation::Value list = foundation::Bundle::main().plistResource("CustomTabBarList");
  const double count = list.is_array() ? static_cast<double>(list.size()) : 0;
  const double screenWidth = ui::Screen::main().bounds().width();
  // Half a unit is taken off per tab before dividing: four tabs on a screen 375 wide give (375 -
  // 2) / 4 = 93.25. An empty or unreadable list gives 0 instead of a division by zero.
  width_ = count > 0 ? (screenWidth - 0.5 * count) / count : 0;
  std::vector<std::shared_ptr<ui::ViewController>> tabs;
  if (list.is_array()) {
    for (const auto& entry : list) {
      const std::string className = foundation::textOf(foundation::get(entry, "controllerName"));
      auto screen = shell::makeScreen(className);
      if (!screen) {
        // A tab without a screen would break the tabs' positions as badly as a missing one.
        foundation::log("CustomTabBarList: no screen class \"%@\"", className);
        continue;
      }
      auto item = screen->tabBarItem();
      item->setSelectedImage(asDrawn(foundation::textOf(foundation::get(entry, "imageSelect"))));
      item->setImage(asDrawn(foundation::textOf(foundation::get(entry, "imageName"))));
      // The icons carry no titles.
      item->setImageInsets({6, 0, -6, 0});
      tabs.push_back(foundation::make<ui::NavigationController>(std::move(screen)));
      tabBar().setBackgroundImage(ui::Image::named("icon_bottom_bj.png"));
      tabBar().setShadowImage(ui::Image::named("icon_line"));
    }
  }
  // The new tabs carry the icons from the list, so the remembered unread state is reset to match
  // them.
  isShowPoint_ = false;
  setViewControllers(std::move(tabs));
  AppGeneral::addNotice();
}

void CusTabBarController::setImages(size_t tab, const char* selected, const char* unselected) {
  // A position without a tab is ignored: a list of three entries has no index 3, so showFind
  // changes nothing there.
  if (tab >= viewControllers().size()) return;
  auto item = viewControllers()[tab]->tabBarItem();
  item->setSelectedImage(asDrawn(selected));
  item->setImage(asDrawn(unselected));
}

void CusTabBarController::showFlags(bool show) {
  // Recorded before the icons are touched, so getFlagsState already gives the new state to whoever
  // handles the notification posted below.
  isShowPoint_ = show;
  if (show) {
    setImages(kMessagesTab, "news_yes_02", "news_no_02");
    // Posted on each call with true, even when the mark was already showing.
    foundation::NotificationCenter::defaultCenter().post(kNotificationAcceptNotice);
  } else {
    setImages(kMessagesTab, "news_yes", "news_no");
  }
}

void CusTabBarController::showFind(bool show) {
  const auto& defaults = foundation::UserDefaults::standard();
  const bool dailyDone = defaults.boolFor(AppGeneral::getShakeTag()) && defaults.boolFor(AppGeneral::getHouseTag());
  // Passing false does not force the point off. With the shake flag set and the house flag unset,
  // dailyDone is false and the point icons stay; only when both are set does false bring back the
  // plain ones.
  if (show || !dailyDone) {
    setImages(kFindTab, "found_ok_1", "found_no_1");
  } else {
    setImages(kFindTab, "found_ok", "found_no");
  }
}

void CusTabBarController::setShoppingGoods(std::int64_t count) {
  const double screenWidth = ui::Screen::main().bounds().width();
  const ui::Font font = ui::Font::system(kBadgeFontSize);
  if (!labelCount_) {
    // This first frame is not seen: a nonzero count replaces it below, and a count of 0 hides the
    // label.
    labelCount_ = foundation::make<ui::Label>(ui::Rect{screenWidth * 0.75 - 50, -1, 20, 20});
    labelCount_->setBackgroundColor(ui::Color::red());
    labelCount_->layer().setCornerRadius(5);
    labelCount_->setClipsToBounds(true);
    labelCount_->setTextAlignment(ui::TextAlignment::Center);
    labelCount_->setTextColor(ui::Color::white());
    labelCount_->setFont(font);
    tabBar().addSubview(labelCount_);
  }
  if (count != 0) {
    labelCount_->setHidden(false);
    const std::string text = std::to_string(count);
    labelCount_->setText(text);
    // The width grows with the digits, plus 5 of padding, and the height is one line of the font.
    // On a screen 375 wide the left edge is 59 * 2 / 3 + 202, about 241.3.
    labelCount_->setFrame({(screenWidth - 316) * 2 / 3 + 202, 2, AppGeneral::getTextWidth(text, kBadgeFontSize) + 5,
                           font.lineHeight()});
  } else {
    labelCount_->setHidden(true);
  }
  auto pop = foundation::make<ui::KeyframeAnimation>("transform.scale");
  pop->values = {0.1, 1.0, 1.5};
  pop->keyTimes = {0, 0.5, 0.8, 1.0};
  pop->calculationMode = "linear";
  labelCount_->layer().addAnimation(std::move(pop), "SHOW");
}
