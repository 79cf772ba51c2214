#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/base/virtual_clock.h"
#include "platform/foundation/value.h"
#include "platform/net/recording_transport.h"
#include "platform/testing/find.h"
#include "platform/testing/overlay_log.h"
#include "platform/testing/recorders.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animation_log.h"
#include "platform/ui/application.h"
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

namespace testkit {

struct HarnessOptions {
  // The main bundle's folder; "" gives an empty temporary bundle (version "1.0").
  std::string bundleRoot;
  ui::Size screenSize{320, 568};
};

// Drives the alert on top of the screen.
class AlertDriver {
 public:
  explicit AlertDriver(std::shared_ptr<ui::AlertView> alert) : alert_(std::move(alert)) {}
  // Taps the button with that title (fails the test when there is none).
  void click(std::string_view title);
  void click(int index);
  ui::AlertView& view() { return *alert_; }
  const std::string& title() const { return alert_->title(); }
  const std::string& message() const { return alert_->message(); }

 private:
  std::shared_ptr<ui::AlertView> alert_;
};

// One screen test's world: a virtual clock at 2016-03-01 10:00 +08:00, manual dispatch queues,
// a temporary sandbox and bundle, a 320 x 568 screen, zh_CN in Asia/Shanghai, a recording
// HTTP transport installed for every client, a key window, and logs of overlays,
// notifications, animations and log lines. Teardown shuts the clock,
// destroys every shared instance (app singletons too) and puts the process back.
// Drive actions (tap, type, select, click, back, selectTab) settle the main loop afterwards.
// One at a time, on the test's thread.
class Harness {
 public:
  static constexpr double kStart = 1456797600;  // 2016-03-01 10:00:00 +08:00

  explicit Harness(HarnessOptions options = {});
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Mounting. The harness's key window is made at construction; launch() leaves window making
  // to the app.
  ui::Window& window();
  void show(std::shared_ptr<ui::ViewController> controller);
  std::shared_ptr<ui::NavigationController> showInNavigation(std::shared_ptr<ui::ViewController> root);
  std::shared_ptr<ui::TabBarController> showInTabs(std::vector<std::shared_ptr<ui::ViewController>> tabs);
  // Launches the app with a new delegate (made by make<Delegate>()) and settles. Becoming
  // active is a separate step, as on the phone.
  template <class Delegate>
  std::shared_ptr<Delegate> launch(const foundation::Value& options = {}) {
    auto delegate = foundation::make<Delegate>();
    launchWith(delegate, options);
    return delegate;
  }
  void launchWith(std::shared_ptr<ui::ApplicationDelegate> delegate, const foundation::Value& options = {});
  void becomeActive();
  void enterBackground();
  void terminate();
  // Another app hands the link over.
  bool openURL(const std::string& url, const std::string& sourceApplication = {});

  // Finding, in every window, key window first.
  std::shared_ptr<ui::View> find(const Matcher& matcher, Visibility visibility = Visibility::VisibleOnly);
  std::vector<std::shared_ptr<ui::View>> findAll(const Matcher& matcher, Visibility visibility = Visibility::VisibleOnly);
  bool exists(const Matcher& matcher) { return !findAll(matcher).empty(); }
  template <class T>
  std::shared_ptr<T> find(const Matcher& matcher = anything()) {
    return std::dynamic_pointer_cast<T>(find(byClass<T>() && matcher));
  }

  // Touch and keys. tap() fails the test, naming the view that caught the touch, when the
  // view cannot be reached.
  bool tap(const std::shared_ptr<ui::View>& view);
  // `taps` taps at `point` in the view's coordinates (a double tap: 2).
  bool tapAt(const std::shared_ptr<ui::View>& view, ui::Point point, int taps = 1);
  // Taps what shows `text` as a run's tap:TEXT does (testkit::tapShown: an alert's or action
  // sheet's button, a menu item, a switch by its row's label, a segment by its title, a view
  // by its text, accessibility label or image); fails the test, saying why, when nothing does.
  bool tapText(const std::string& text);
  // A finger from the view's centre moved by `by` points (testkit::dragView).
  bool drag(const std::shared_ptr<ui::View>& view, ui::Point by);
  // What a tap on the view would land on.
  std::shared_ptr<ui::View> catcher(const std::shared_ptr<ui::View>& view);
  size_t type(const std::shared_ptr<ui::View>& field, std::string_view text);
  bool pressReturn(const std::shared_ptr<ui::View>& field);
  // Shakes the phone: the key window's first responder (else the window itself) gets the
  // shake's begin and end, which travel up the responder chain while unhandled.
  void shake();

  // Lists and dialogs.
  void select(const std::shared_ptr<ui::TableView>& table, ui::IndexPath path);
  // Swipes the row and taps its delete button; false when the row offered no delete.
  bool swipeDelete(const std::shared_ptr<ui::TableView>& table, ui::IndexPath path);
  // The row's cell, scrolled into view.
  std::shared_ptr<ui::TableViewCell> cell(const std::shared_ptr<ui::TableView>& table, ui::IndexPath path);
  void pullDown(const std::shared_ptr<ui::ScrollView>& scroll);
  void pullUp(const std::shared_ptr<ui::ScrollView>& scroll);
  void scrollTo(const std::shared_ptr<ui::ScrollView>& scroll, ui::Point offset);
  // The alert on top; fails the test when none is up.
  AlertDriver alert();
  bool alertShowing() const { return !ui::AlertView::visibleAlerts().empty(); }

  // Navigation.
  // The edge-swipe back gesture of the top navigation stack: false when it may not begin.
  bool back();
  // A tap on the tab bar: false when the delegate refused.
  bool selectTab(size_t index);
  // The screen on top: what is presented, else the selected tab, else the top of a stack.
  std::shared_ptr<ui::ViewController> top();
  std::vector<std::shared_ptr<ui::ViewController>> stack();
  std::shared_ptr<ui::ViewController> presented();

  // Time.
  void advance(double seconds);
  size_t runUntilIdle();
  // Pumps the main loop until `done` holds, waiting real time for other threads; false after
  // `realTimeoutSeconds` (by default generous, for what must come: a loaded machine under
  // ThreadSanitizer can starve a thread for seconds).
  bool pumpUntil(const std::function<bool()>& done, double realTimeoutSeconds = 30);
  double now() const;
  foundation::VirtualClock& clock() { return *clock_; }

  // Every HTTP request of the app, answered when the test says so.
  net::RecordingTransport& http() { return *http_; }

  // What happened.
  OverlayLog& overlays() { return overlays_; }
  NotificationLog& notifications() { return notifications_; }
  const std::vector<ui::AnimationRecord>& animations() const;
  const std::vector<std::string>& openedURLs() const;
  LogCapture& logs() { return logs_; }

  // A picture of the key window as it is now (laid out first), as a PNG at the screen's scale:
  // what a failing screen test leaves behind to look at. false when it could not be written.
  bool saveScreenshot(std::string_view path);
  // The same, to "screenshots/<suite>.<test>.png" under the working directory (the test's
  // build folder when ctest runs it); the file's path, or "" when it could not be written.
  std::string saveScreenshot();
  const std::string& sandboxRoot() const { return sandbox_; }
  const std::string& bundleRoot() const { return bundle_; }

  // Test-world pieces of other modules (fake servers, service recorders): one per type, made
  // on first use, dropped at teardown before the shared instances.
  template <class T>
  T& extension() {
    auto& slot = extensions_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *std::static_pointer_cast<T>(slot);
  }

 private:
  std::string temporary_;
  std::string sandbox_;
  std::string bundle_;
  std::string savedLocale_;
  std::string savedZone_;
  std::shared_ptr<foundation::VirtualClock> clock_;
  std::shared_ptr<net::RecordingTransport> http_;
  LogCapture logs_;
  NotificationLog notifications_;
  OverlayLog overlays_;
  std::shared_ptr<ui::Window> window_;
  std::map<std::type_index, std::shared_ptr<void>> extensions_;
};

}  // namespace testkit
