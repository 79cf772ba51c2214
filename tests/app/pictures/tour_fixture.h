#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "demo/appserver/DemoWorld.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "platform/testing/counting_transport.h"
#include "platform/testing/harness.h"

namespace ui {
class TableView;
}  // namespace ui

// The app as README's tour shows it, in this process: the built bundle (its drawn pictures),
// the demo's application server with the demo world on real HTTP, and the demo user (10001)
// signed in. The tour walks the screens a person reaches with taps; at each, `look(name)`
// records what the checks find there.
class Tour : public ::testing::Test {
 protected:
  Tour();
  void SetUp() override;
  void TearDown() override;

  // Launches the app signed in and active, its first answers in.
  void launch();
  // Until the requests are answered and the main loop is idle.
  void settle();
  // Taps the view and lets the answers and the transition come.
  void tapOn(const testkit::Matcher& matcher);
  // Selects the row of the table that shows the most of itself.
  void selectRow(int section, int row);
  // The same with the row counted through the sections.
  void selectRowAcross(int row);
  // Pushes the screen on the stack on top and lets it load.
  void push(std::shared_ptr<ui::ViewController> screen);
  // Back one screen.
  void goBack();
  // A tap on the dimmed screen above the gift picker.
  void closeGiftPicker();

  // Runs the checks on what shows now, under the name.
  void look(const std::string& screen);

  testkit::Harness h;
  std::unique_ptr<demo::LoopbackAppServer> server;
  std::unique_ptr<demo::DemoWorld> world;
  std::shared_ptr<testkit::CountingTransport> transport;
  // "screen: what" of every text that does not read on its picture.
  std::vector<std::string> unreadable;
  // "screen: what" of every image shown beyond its button.
  std::vector<std::string> overflowing;
  // "screen: label" of every label whose bounds cut its text.
  std::vector<std::string> cut;
  // The screens looked at.
  std::vector<std::string> looked;
};
