#include "platform/testing/screen.h"

#include <algorithm>

#include "platform/foundation/text.h"
#include "platform/testing/drive.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/switch.h"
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

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// What names a switch: the labels of its row (the table cell it sits in), else those of its
// superview.
bool switchLabelled(const ui::View& toggle, const std::string& text) {
  ui::View* around = toggle.superview();
  for (ui::View* v = around; v; v = v->superview()) {
    if (dynamic_cast<ui::TableViewCell*>(v)) {
      around = v;
      break;
    }
  }
  return around && !findAllIn(*around, byClass<ui::Label>() && byText(text)).empty();
}

// Taps the first of the views a touch reaches: "" when one took it (then `tapped`), else what
// caught it.
std::string tapFirstOf(const std::vector<std::shared_ptr<ui::View>>& views, std::shared_ptr<ui::View>* tapped) {
  std::string problem;
  for (const auto& view : views) {
    problem = tapView(*view);
    if (!problem.empty()) continue;
    if (tapped) *tapped = view;
    return {};
  }
  return problem;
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

std::shared_ptr<ui::AlertView> alertOnTop() {
  const auto alerts = ui::AlertView::visibleAlerts();
  return alerts.empty() ? nullptr : alerts.back();
}

std::shared_ptr<ui::ActionSheet> sheetOnTop() {
  const auto key = ui::Application::shared().keyWindow();
  const auto sheets = ui::ActionSheet::visibleSheets();
  for (auto sheet = sheets.rbegin(); sheet != sheets.rend(); ++sheet) {
    if (const auto host = (*sheet)->host(); key && host && host->window() == key.get()) return *sheet;
  }
  return nullptr;
}

bool menuShows() {
  const auto& menu = ui::MenuController::shared();
  const auto target = menu.targetView();
  return menu.isMenuVisible() && target && target->window() == ui::Application::shared().keyWindow().get();
}

std::vector<std::string> shownTexts() {
  std::vector<std::string> texts;
  if (auto key = ui::Application::shared().keyWindow()) texts = textsOnScreen(*key, TextsIn::WithPlaceholders);
  const auto add = [&texts](const std::string& text) {
    if (!text.empty()) texts.push_back(text);
  };
  if (menuShows()) {
    for (const std::string& title : ui::MenuController::shared().titles()) add(title);
  }
  if (const auto sheet = sheetOnTop()) {
    add(sheet->title());
    for (int i = 0; i < sheet->numberOfButtons(); ++i) add(sheet->buttonTitle(i));
  }
  if (const auto alert = alertOnTop()) {
    add(alert->title());
    add(alert->message());
    for (int i = 0; i < alert->numberOfButtons(); ++i) add(alert->buttonTitle(i));
  }
  return texts;
}

std::string describeOverlays() {
  std::string lines;
  if (menuShows()) {
    lines += "Menu";
    for (const std::string& title : ui::MenuController::shared().titles()) lines += " item=" + quoted(title);
    lines += "\n";
  }
  if (const auto sheet = sheetOnTop()) {
    lines += "ActionSheet title=" + quoted(sheet->title());
    for (int i = 0; i < sheet->numberOfButtons(); ++i) lines += " button=" + quoted(sheet->buttonTitle(i));
    lines += "\n";
  }
  if (const auto alert = alertOnTop()) {
    lines += "AlertView title=" + quoted(alert->title()) + " message=" + quoted(alert->message());
    for (int i = 0; i < alert->numberOfButtons(); ++i) lines += " button=" + quoted(alert->buttonTitle(i));
    lines += "\n";
  }
  return lines;
}

std::vector<std::shared_ptr<ui::View>> viewsShowing(const std::string& text) {
  auto views = findOnScreen(byText(text));
  if (views.empty()) views = findOnScreen(byAccessibilityId(text));
  if (views.empty()) views = findOnScreen(byImage(text));
  return views;
}

std::string tapShown(const std::string& text, std::shared_ptr<ui::View>* tapped) {
  // An alert, then an action sheet, takes every touch while it is up.
  if (const auto alert = alertOnTop()) {
    const int index = alert->buttonIndex(text);
    if (index < 0) return "the alert " + quoted(alert->title()) + " has no button " + quoted(text);
    alert->simulateClick(index);
    return {};
  }
  if (const auto sheet = sheetOnTop()) {
    const int index = sheet->buttonIndex(text);
    if (index < 0) return "the action sheet " + quoted(sheet->title()) + " has no button " + quoted(text);
    sheet->simulateClick(index);
    return {};
  }
  if (menuShows() && ui::MenuController::shared().choose(text)) return {};
  // A switch by the label of its row, a segment by its title (without the blanks around it).
  const auto switches = findOnScreen(
      {[&text](const ui::View& view) { return dynamic_cast<const ui::Switch*>(&view) && switchLabelled(view, text); },
       "switch labelled " + quoted(text)});
  if (!switches.empty()) return tapFirstOf(switches, tapped);
  const std::string title = foundation::text::trim(text);
  for (const auto& view : findOnScreen(byClass<ui::SegmentedControl>())) {
    const auto& segments = static_cast<const ui::SegmentedControl&>(*view);
    for (int i = 0; i < segments.numberOfSegments(); ++i) {
      if (foundation::text::trim(segments.titleForSegment(i)) != title) continue;
      const ui::Rect bounds = view->bounds();
      const double width = bounds.width() / segments.numberOfSegments();
      if (tapped) *tapped = view;
      return tapView(*view, 1, {bounds.x() + (i + 0.5) * width, bounds.midY()});
    }
  }
  const auto views = viewsShowing(text);
  if (views.empty()) return "nothing on the screen shows " + quoted(text);
  return tapFirstOf(views, tapped);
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

bool screenComingIn() {
  const auto top = topController();
  return top && top->isOnScreen() && !top->isAppeared();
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
