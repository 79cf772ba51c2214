#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/find.h"
#include "platform/ui/index_path.h"

namespace ui {
class NavigationController;
class ScrollView;
class TabBarController;
class TableView;
class TableViewCell;
class ViewController;
class Window;
}  // namespace ui

// The whole screen as a person sees it: every window (the key window first), the screen on
// top, its navigation stack and tab bar. What the harness and the app's run script both drive.
// Main thread only; nothing here settles the main loop.
namespace testkit {

// The app's windows, the key window first.
std::vector<std::shared_ptr<ui::Window>> windowsKeyFirst();
// Views matching in every window, key window first, after a layout pass.
std::vector<std::shared_ptr<ui::View>> findOnScreen(const Matcher& matcher, Visibility visibility = Visibility::VisibleOnly);
// Every window's tree (ui::describeTree), for failure messages.
std::string describeScreen();
// The texts shown in the key window and on the alert on top, in tree order.
std::vector<std::string> shownTexts();

// The screen on top: what is presented, else the selected tab, else the top of a stack.
std::shared_ptr<ui::ViewController> topController();
std::shared_ptr<ui::NavigationController> topNavigation();
std::shared_ptr<ui::TabBarController> shownTabs();
std::shared_ptr<ui::ViewController> presentedController();

// The edge-swipe back gesture of the top navigation stack: false when it may not begin.
bool swipeBack();
// The row's cell, the table scrolled so that it shows; null when the table has no such row.
std::shared_ptr<ui::TableViewCell> scrollRowIntoView(ui::TableView& table, ui::IndexPath path);
// Of the views matching in the key window, the one that shows the most of itself inside the
// window; null when none shows.
std::shared_ptr<ui::View> mostVisible(const Matcher& matcher);

}  // namespace testkit
