/*
 * Runs the app in this process against a loopback server and gathers what the picture checks
 * report on each screen. SetUp must come before launch: it puts the server, its world and a
 * counting transport in place, and launch stores the signed-in user before the app starts. A
 * navigation step that succeeds ends in settle, which waits on the transport's count of open
 * requests, so that look sees a finished screen. Findings pile up in the fixture's lists; look
 * itself fails nothing.
 */
#include "tests/app/pictures/tour_fixture.h"

#include "app/house/HouseClasses.h"
#include "app/shell/DemoPeople.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/views/ShowGiftView.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/curl_transport.h"
#include "platform/net/transport.h"
#include "platform/testing/screen.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "tests/app/pictures/contrast_fixture.h"
#include "tests/app/shell/screen_fixture.h"

Tour::Tour() : h({.bundleRoot = VELQO_APP_BUNDLE}) {
  registerAppClasses();
  house::registerClasses();
}

void Tour::SetUp() {
  server = demo::LoopbackAppServer::start();
  ASSERT_TRUE(server);
  server->installAsAppServer();
  world = demo::DemoWorld::install(*server, VELQO_DEMO_PICTURES);
  // The wrapper counts the requests in flight; the fixture keeps hold of it because settle needs
  // that count.
  transport = std::make_shared<testkit::CountingTransport>(std::make_shared<net::CurlTransport>());
  net::Transport::install(transport);
}

void Tour::TearDown() {
  // A failing tour leaves its last screen to look at.
  if (HasFailure()) h.saveScreenshot();
}

void Tour::launch() {
  const demo::DemoPerson& me = demo::kDemoPeople[0];
  UserModel user;
  user.setUserID(me.id);
  user.setNicename(me.nickName);
  user.setSex(me.sex);
  UserModel::reloadWithModel(user);
  UserModel::SaveLogIN(true);
  foundation::UserDefaults::standard().set(kHttpCookieKey, demo::sessionCookieOf(me.id));
  // The launch's pop-ups (remote notices, update offers) are counted, not shown.
  h.launch<CountingAppDelegate>();
  h.becomeActive();
  settle();
}

void Tour::settle() {
  EXPECT_TRUE(h.pumpUntil([&] { return transport->inFlight() == 0 && h.runUntilIdle() == 0; }, 30))
      << "requests still on their way";
  // Transitions and toasts end.
  h.advance(1);
  // Moving the clock may have set off new requests, so it waits again.
  h.pumpUntil([&] { return transport->inFlight() == 0 && h.runUntilIdle() == 0; }, 30);
}

void Tour::tapOn(const testkit::Matcher& matcher) {
  auto view = testkit::mostVisible(matcher);
  // A failed ASSERT leaves only this method; the calling test goes on unless it checks for fatal
  // failures itself.
  ASSERT_TRUE(view) << "nothing shows " << matcher.description << "\n" << testkit::describeScreen();
  h.tap(view);
  settle();
}

void Tour::selectRow(int section, int row) {
  auto table = std::dynamic_pointer_cast<ui::TableView>(testkit::mostVisible(testkit::byClass<ui::TableView>()));
  ASSERT_TRUE(table) << "no list on screen\n" << testkit::describeScreen();
  h.select(table, {section, row});
  settle();
}

void Tour::selectRowAcross(int row) {
  auto table = std::dynamic_pointer_cast<ui::TableView>(testkit::mostVisible(testkit::byClass<ui::TableView>()));
  ASSERT_TRUE(table) << "no list on screen\n" << testkit::describeScreen();
  for (int section = 0; section < table->numberOfSections(); ++section) {
    // Row 5 in sections of 3 and 4 rows: the first section takes off 3, and row 2 of section 1 is
    // selected.
    if (row < table->numberOfRows(section)) return selectRow(section, row);
    row -= table->numberOfRows(section);
  }
  FAIL() << "the list has fewer rows\n" << testkit::describeScreen();
}

void Tour::push(std::shared_ptr<ui::ViewController> screen) {
  auto stack = testkit::topNavigation();
  ASSERT_TRUE(stack) << testkit::describeScreen();
  // Must be set before the push, and before the move below empties screen.
  screen->setHidesBottomBarWhenPushed(true);
  stack->pushViewController(std::move(screen), true);
  settle();
}

void Tour::goBack() {
  // Without a navigation stack nothing is popped, and the test does not fail for it.
  if (auto stack = testkit::topNavigation()) stack->popViewController(true);
  settle();
}

void Tour::closeGiftPicker() {
  auto picker = h.find(testkit::byTag(ShowGiftView::kPanelTag));
  ASSERT_TRUE(picker) << "no gift picker\n" << testkit::describeScreen();
  h.tapAt(picker, {picker->bounds().width() / 2, 30});
  settle();
}

void Tour::look(const std::string& screen) {
  looked.push_back(screen);
  for (const auto& window : testkit::windowsKeyFirst()) {
    for (const auto& text : picture_checks::lowContrastTexts(*window)) {
      // Both numbers are cut, not rounded: a ratio of 2.345678 reads 2.34 and a share of 0.129
      // reads 12%.
      unreadable.push_back(screen + ": \"" + text.text + "\" on " + text.picture + " at " +
                           std::to_string(text.ratio).substr(0, 4) + ":1 over " +
                           std::to_string(static_cast<int>(text.share * 100)) + "%");
    }
    for (const auto& image : picture_checks::overflowingImages(*window)) overflowing.push_back(screen + ": " + image);
    for (const auto& label : picture_checks::cutTexts(*window)) cut.push_back(screen + ": " + label);
  }
}
