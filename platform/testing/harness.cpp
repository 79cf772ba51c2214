#include "platform/testing/harness.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/base/clock.h"
#include "platform/base/dispatch.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"
#include "platform/foundation/locale_defaults.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/shared.h"
#include "platform/net/transport.h"
#include "platform/testing/drive.h"
#include "platform/testing/screen.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/render/render.h"
#include "platform/ui/responder.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_tree.h"
#include "platform/ui/window.h"

namespace testkit {
namespace {

std::string makeTemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "testkit-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    ADD_FAILURE() << "cannot make a temporary folder";
    return {};
  }
  return pattern;
}

void writeDefaultBundle(const std::string& folder) {
  std::filesystem::create_directories(folder);
  foundation::Value info = foundation::Value::object();
  info["CFBundleShortVersionString"] = "1.0";
  info["CFBundleName"] = "Velqo";
  info["CFBundleIdentifier"] = "com.velqo.test";
  foundation::files::writeAtomic(folder + "/bundle-info.plist", foundation::plist::write(info));
}

}  // namespace

void AlertDriver::click(std::string_view title) {
  const int index = alert_->buttonIndex(title);
  if (index < 0) {
    ADD_FAILURE() << "the alert \"" << alert_->title() << "\" has no button \"" << title << "\"";
    return;
  }
  click(index);
}

void AlertDriver::click(int index) {
  alert_->simulateClick(index);
  ui::Window::layoutPass();
  foundation::VirtualClock::settle();
  ui::Window::layoutPass();
}

Harness::Harness(HarnessOptions options) {
  temporary_ = makeTemporaryFolder();
  sandbox_ = temporary_ + "/sandbox";
  std::filesystem::create_directories(sandbox_);
  bundle_ = options.bundleRoot;
  if (bundle_.empty()) {
    bundle_ = temporary_ + "/bundle";
    writeDefaultBundle(bundle_);
  }
  foundation::files::setSandboxRoot(sandbox_);
  foundation::Bundle::setMainRoot(bundle_);
  savedLocale_ = foundation::defaultLocale();
  savedZone_ = foundation::defaultTimeZone();
  foundation::setDefaultLocale("zh_CN");
  foundation::setDefaultTimeZone("Asia/Shanghai");

  clock_ = std::make_shared<foundation::VirtualClock>(kStart);
  foundation::setClock(clock_);
  dispatch::setManual(true);
  foundation::RunLoop::main().resetForTest();
  ui::Window::installLayoutPass();
  http_ = std::make_shared<net::RecordingTransport>();
  net::Transport::install(http_);
  ui::Screen::main().setSizeForTest(options.screenSize);
  ui::Device::current().resetForTest();
  ui::AnimationLog::shared().clear();
  ui::AnimationLog::shared().setRecording(true);
  ui::AlertView::resetForTest();
  ui::setInconsistencyHandler([](const std::string& message) { ADD_FAILURE() << message; });
  ui::Window::setSubviewObserver([this](ui::Window&, ui::View& view, bool added) {
    if (view.viewController()) return;  // a screen, not an overlay
    if (added) {
      overlays_.added(view, now());
    } else {
      overlays_.removed(view, now());
    }
  });
  window_ = foundation::make<ui::Window>(ui::Screen::main().bounds());
  window_->makeKeyAndVisible();
}

Harness::~Harness() {
  ui::Window::setSubviewObserver(nullptr);
  ui::AlertView::resetForTest();
  extensions_.clear();
  window_.reset();
  foundation::RunLoop::main().resetForTest();
  dispatch::resetForTest();
  clock_->shutdown();
  foundation::resetShared();
  // Destructors of the shared instances may have queued work of their own.
  foundation::RunLoop::main().resetForTest();
  dispatch::resetForTest();
  ui::setInconsistencyHandler(nullptr);
  ui::AnimationLog::shared().clear();
  ui::AnimationLog::shared().setRecording(false);
  ui::Screen::main().resetForTest();
  ui::Device::current().resetForTest();
  dispatch::setManual(false);
  foundation::setClock(nullptr);
  foundation::setDefaultLocale(savedLocale_);
  foundation::setDefaultTimeZone(savedZone_);
  foundation::files::setSandboxRoot("");
  foundation::Bundle::setMainRoot("");
  std::error_code ignored;
  if (!temporary_.empty()) std::filesystem::remove_all(temporary_, ignored);
}

bool Harness::saveScreenshot(std::string_view path) {
  ui::Window::layoutPass();
  auto key = ui::Application::shared().keyWindow();
  return ui::renderPng(key ? *key : window(), path);
}

std::string Harness::saveScreenshot() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "screen";
  std::string file;
  for (const char c : name) file += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_') ? c : '_';
  const std::filesystem::path folder = std::filesystem::current_path() / "screenshots";
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  const std::string path = (folder / (file + ".png")).string();
  return !failed && saveScreenshot(path) ? path : std::string();
}

ui::Window& Harness::window() {
  if (window_) return *window_;
  auto key = ui::Application::shared().keyWindow();
  if (!key) {
    ADD_FAILURE() << "there is no key window";
    window_ = foundation::make<ui::Window>(ui::Screen::main().bounds());
    window_->makeKeyAndVisible();
    return *window_;
  }
  return *key;
}

void Harness::show(std::shared_ptr<ui::ViewController> controller) {
  window().setRootViewController(std::move(controller));
  runUntilIdle();
}

std::shared_ptr<ui::NavigationController> Harness::showInNavigation(std::shared_ptr<ui::ViewController> root) {
  auto navigation = foundation::make<ui::NavigationController>(std::move(root));
  show(navigation);
  return navigation;
}

std::shared_ptr<ui::TabBarController> Harness::showInTabs(std::vector<std::shared_ptr<ui::ViewController>> tabs) {
  auto controller = foundation::make<ui::TabBarController>();
  controller->setViewControllers(std::move(tabs));
  show(controller);
  return controller;
}

void Harness::launchWith(std::shared_ptr<ui::ApplicationDelegate> delegate, const foundation::Value& options) {
  // The app makes its own window.
  if (window_) {
    window_->setHidden(true);
    window_.reset();
  }
  ui::Application::shared().launch(std::move(delegate), options);
  runUntilIdle();
}

void Harness::becomeActive() {
  ui::Application::shared().becomeActive();
  runUntilIdle();
}

void Harness::enterBackground() {
  ui::Application::shared().enterBackground();
  runUntilIdle();
}

void Harness::terminate() {
  ui::Application::shared().terminate();
  runUntilIdle();
}

bool Harness::openURL(const std::string& url, const std::string& sourceApplication) {
  auto& application = ui::Application::shared();
  auto delegate = application.delegate();
  const bool handled = delegate && delegate->openURL(application, url, sourceApplication, {});
  runUntilIdle();
  return handled;
}

std::vector<std::shared_ptr<ui::View>> Harness::findAll(const Matcher& matcher, Visibility visibility) {
  return findOnScreen(matcher, visibility);
}

std::shared_ptr<ui::View> Harness::find(const Matcher& matcher, Visibility visibility) {
  auto found = findAll(matcher, visibility);
  if (found.empty()) {
    ADD_FAILURE() << "no view with " << matcher.description << " on screen:\n" << describeScreen();
    return nullptr;
  }
  return found.front();
}

bool Harness::tap(const std::shared_ptr<ui::View>& view) {
  return tapAt(view, view ? view->bounds().center() : ui::Point{}, 1);
}

bool Harness::tapAt(const std::shared_ptr<ui::View>& view, ui::Point point, int taps) {
  if (!view) {
    ADD_FAILURE() << "tap: no view";
    return false;
  }
  ui::Window::layoutPass();
  const std::string problem = tapView(*view, taps, point);
  if (!problem.empty()) {
    ADD_FAILURE() << "tap: " << problem;
    return false;
  }
  runUntilIdle();
  return true;
}

std::shared_ptr<ui::View> Harness::catcher(const std::shared_ptr<ui::View>& view) {
  if (!view) return nullptr;
  ui::Window::layoutPass();
  return catcherOf(*view);
}

size_t Harness::type(const std::shared_ptr<ui::View>& view, std::string_view text) {
  size_t typed = 0;
  if (auto field = std::dynamic_pointer_cast<ui::TextField>(view)) {
    typed = typeText(*field, text);
  } else if (auto textView = std::dynamic_pointer_cast<ui::TextView>(view)) {
    typed = typeText(*textView, text);
  } else {
    ADD_FAILURE() << "type: not a text field or text view";
    return 0;
  }
  runUntilIdle();
  return typed;
}

bool Harness::pressReturn(const std::shared_ptr<ui::View>& view) {
  auto field = std::dynamic_pointer_cast<ui::TextField>(view);
  if (!field) {
    ADD_FAILURE() << "pressReturn: not a text field";
    return false;
  }
  const bool agreed = field->simulateReturn();
  runUntilIdle();
  return agreed;
}

void Harness::shake() {
  shakeDevice();
  runUntilIdle();
}

bool Harness::tapText(const std::string& text) {
  const std::string problem = tapShown(text);
  if (!problem.empty()) {
    ADD_FAILURE() << "tap " << text << ": " << problem;
    return false;
  }
  runUntilIdle();
  return true;
}

bool Harness::drag(const std::shared_ptr<ui::View>& view, ui::Point by) {
  if (!view) {
    ADD_FAILURE() << "drag: no view";
    return false;
  }
  ui::Window::layoutPass();
  const std::string problem = dragView(*view, view->bounds().center(), by);
  if (!problem.empty()) {
    ADD_FAILURE() << "drag: " << problem;
    return false;
  }
  runUntilIdle();
  return true;
}

void Harness::select(const std::shared_ptr<ui::TableView>& table, ui::IndexPath path) {
  if (!cell(table, path)) return;
  table->simulateTapOnRow(path);
  runUntilIdle();
}

bool Harness::swipeDelete(const std::shared_ptr<ui::TableView>& table, ui::IndexPath path) {
  if (!cell(table, path)) return false;
  const bool deleted = table->simulateSwipeDelete(path);
  runUntilIdle();
  return deleted;
}

std::shared_ptr<ui::TableViewCell> Harness::cell(const std::shared_ptr<ui::TableView>& table, ui::IndexPath path) {
  if (!table) {
    ADD_FAILURE() << "cell: no table";
    return nullptr;
  }
  if (!scrollRowIntoView(*table, path)) {
    ADD_FAILURE() << "cell: the table has no row " << path;
    return nullptr;
  }
  runUntilIdle();
  table->layoutIfNeeded();
  return table->cellForRow(path);
}

void Harness::pullDown(const std::shared_ptr<ui::ScrollView>& scroll) {
  if (!scroll) return;
  testkit::pullDown(*scroll);
  runUntilIdle();
}

void Harness::pullUp(const std::shared_ptr<ui::ScrollView>& scroll) {
  if (!scroll) return;
  testkit::pullUp(*scroll);
  runUntilIdle();
}

void Harness::scrollTo(const std::shared_ptr<ui::ScrollView>& scroll, ui::Point offset) {
  if (!scroll) return;
  dragTo(*scroll, offset);
  runUntilIdle();
}

AlertDriver Harness::alert() {
  const auto alerts = ui::AlertView::visibleAlerts();
  if (alerts.empty()) {
    ADD_FAILURE() << "no alert is showing";
    return AlertDriver(foundation::make<ui::AlertView>("", "", std::weak_ptr<ui::AlertViewDelegate>(), "", std::vector<std::string>{}));
  }
  return AlertDriver(alerts.back());
}

std::shared_ptr<ui::ViewController> Harness::top() { return topController(); }

std::vector<std::shared_ptr<ui::ViewController>> Harness::stack() {
  auto navigation = topNavigation();
  return navigation ? navigation->viewControllers() : std::vector<std::shared_ptr<ui::ViewController>>{};
}

std::shared_ptr<ui::ViewController> Harness::presented() { return presentedController(); }

bool Harness::back() {
  auto navigation = topNavigation();
  if (!navigation) return false;
  const size_t before = navigation->viewControllers().size();
  if (!swipeBack()) return false;
  runUntilIdle();
  return navigation->viewControllers().size() < before;
}

bool Harness::selectTab(size_t index) {
  auto controller = shownTabs();
  if (!controller) {
    ADD_FAILURE() << "selectTab: no tab bar controller on screen";
    return false;
  }
  const bool selected = controller->selectByUser(index);
  runUntilIdle();
  return selected;
}

void Harness::advance(double seconds) {
  clock_->advance(seconds);
  ui::Window::layoutPass();
}

size_t Harness::runUntilIdle() {
  ui::Window::layoutPass();
  size_t ran = foundation::VirtualClock::settle();
  ui::Window::layoutPass();
  return ran;
}

bool Harness::pumpUntil(const std::function<bool()>& done, double realTimeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realTimeoutSeconds);
  for (;;) {
    runUntilIdle();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Other threads (the core's) are doing real work: wait for what they post, or briefly for
    // what they change without posting.
    foundation::RunLoop::main().waitForWork(0.001);
  }
}

double Harness::now() const { return clock_->now(); }

const std::vector<ui::AnimationRecord>& Harness::animations() const { return ui::AnimationLog::shared().records(); }

const std::vector<std::string>& Harness::openedURLs() const { return ui::Application::shared().openedURLs(); }

}  // namespace testkit
