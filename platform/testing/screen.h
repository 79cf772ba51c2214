#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/find.h"
#include "platform/ui/index_path.h"

namespace ui {
class ActionSheet;
class AlertView;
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
// The texts a person sees in the key window in reading order (placeholders of empty fields too;
// textsOnScreen), then those on the edit menu, the action sheet and the alert on top.
std::vector<std::string> shownTexts();
// One line each for the edit menu, the action sheet and the alert on top that show.
std::string describeOverlays();

// The alert on top; null when none is up.
std::shared_ptr<ui::AlertView> alertOnTop();
// The action sheet on top in the key window; null when none is up there.
std::shared_ptr<ui::ActionSheet> sheetOnTop();
// Whether the edit menu shows in the key window.
bool menuShows();

// The views that show `text`: by their text (byText), else by accessibility label, else by the
// name of their image.
std::vector<std::shared_ptr<ui::View>> viewsShowing(const std::string& text);
// Taps what shows `text` as a person would: while an alert or an action sheet is up, its
// button of that title; the edit menu's item; a switch whose row shows `text` as a label; the
// segment of that title (blanks around titles do not count); else the first of viewsShowing()
// a touch reaches. "" once tapped (then `tapped` is the view, when it is one), else why
// nothing was.
std::string tapShown(const std::string& text, std::shared_ptr<ui::View>* tapped = nullptr);

// The screen on top: what is presented, else the selected tab, else the top of a stack.
std::shared_ptr<ui::ViewController> topController();
// Whether the screen on top is still coming in (a push, pop or presentation under way), when
// the phone takes no touches.
bool screenComingIn();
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
