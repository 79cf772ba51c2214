#include "platform/testing/screen.h"

#include <algorithm>

#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/view_tree.h"
#include "platform/ui/window.h"

namespace testkit {
namespace {

// How much of the view shows inside the key window, in square points.
double visibleArea(const ui::View& view) {
  const ui::Window* window = view.window();
  if (!window) return 0;
  const ui::Rect shown = view.convertRectTo(view.bounds(), nullptr).intersection(window->bounds());
  return shown.width() * shown.height();
}

}  // namespace

std::vector<std::shared_ptr<ui::Window>> windowsKeyFirst() {
  auto& application = ui::Application::shared();
  auto windows = application.windows();
  if (auto key = application.keyWindow()) {
    std::erase(windows, key);
    windows.insert(windows.begin(), key);
  }
  return windows;
}

std::vector<std::shared_ptr<ui::View>> findOnScreen(const Matcher& matcher, Visibility visibility) {
  ui::Window::layoutPass();
  std::vector<std::shared_ptr<ui::View>> found;
  for (const auto& window : windowsKeyFirst()) {
    if (visibility == Visibility::VisibleOnly && window->isHidden()) continue;
    const auto inWindow = findAllIn(*window, matcher, visibility);
    found.insert(found.end(), inWindow.begin(), inWindow.end());
  }
  return found;
}

std::string describeScreen() {
  std::string screen;
  for (const auto& window : ui::Application::shared().windows()) screen += ui::describeTree(*window);
  return screen;
}

std::vector<std::string> shownTexts() {
  std::vector<std::string> texts;
  if (auto key = ui::Application::shared().keyWindow()) texts = textsIn(*key);
  const auto alerts = ui::AlertView::visibleAlerts();
  if (!alerts.empty()) {
    const auto& alert = *alerts.back();
    for (const std::string& text : {alert.title(), alert.message()}) {
      if (!text.empty()) texts.push_back(text);
    }
    for (int i = 0; i < alert.numberOfButtons(); ++i) texts.push_back(alert.buttonTitle(i));
  }
  return texts;
}

std::shared_ptr<ui::ViewController> topController() {
  auto key = ui::Application::shared().keyWindow();
  auto controller = key ? key->rootViewController() : nullptr;
  while (controller) {
    if (const auto& shown = controller->presentedViewController()) {
      controller = shown;
    } else if (auto tabsController = std::dynamic_pointer_cast<ui::TabBarController>(controller)) {
      auto selected = tabsController->selectedViewController();
      if (!selected) break;
      controller = selected;
    } else if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(controller)) {
      auto topmost = navigation->topViewController();
      if (!topmost) break;
      controller = topmost;
    } else {
      break;
    }
  }
  return controller;
}

std::shared_ptr<ui::NavigationController> topNavigation() {
  auto shown = topController();
  if (!shown) return nullptr;
  if (auto navigation = shown->navigationController()) return navigation;
  return std::dynamic_pointer_cast<ui::NavigationController>(shown);
}

std::shared_ptr<ui::TabBarController> shownTabs() {
  auto shown = topController();
  if (auto found = shown ? shown->tabBarController() : nullptr) return found;
  auto key = ui::Application::shared().keyWindow();
  return key ? std::dynamic_pointer_cast<ui::TabBarController>(key->rootViewController()) : nullptr;
}

std::shared_ptr<ui::ViewController> presentedController() {
  auto key = ui::Application::shared().keyWindow();
  auto controller = key ? key->rootViewController() : nullptr;
  std::shared_ptr<ui::ViewController> last;
  while (controller && controller->presentedViewController()) {
    last = controller->presentedViewController();
    controller = last;
  }
  return last;
}

bool swipeBack() {
  auto navigation = topNavigation();
  if (!navigation) return false;
  const auto& gesture = navigation->interactivePopGestureRecognizer();
  const double y = ui::Screen::main().bounds().height() / 2;
  return gesture->recognize(std::vector<ui::Point>{{5, y}, {160, y}, {300, y}});
}

std::shared_ptr<ui::TableViewCell> scrollRowIntoView(ui::TableView& table, ui::IndexPath path) {
  ui::Window::layoutPass();
  table.layoutIfNeeded();
  if (path.section < 0 || path.section >= table.numberOfSections() || path.row < 0 ||
      path.row >= table.numberOfRows(path.section)) {
    return nullptr;
  }
  table.scrollToRow(path, ui::TableViewScrollPosition::None, false);
  ui::Window::layoutPass();
  table.layoutIfNeeded();
  return table.cellForRow(path);
}

std::shared_ptr<ui::View> mostVisible(const Matcher& matcher) {
  auto key = ui::Application::shared().keyWindow();
  if (!key) return nullptr;
  ui::Window::layoutPass();
  std::shared_ptr<ui::View> best;
  double bestArea = 0;
  for (const auto& view : findAllIn(*key, matcher)) {
    const double area = visibleArea(*view);
    if (area > bestArea) {
      bestArea = area;
      best = view;
    }
  }
  return best;
}

}  // namespace testkit
