#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/discovery/bottles/DriftBottleVC.h"
#include "app/discovery/FindVC.h"
#include "demo/appserver/discovery/DriftBottleHandlers.h"
#include "platform/ui/navigation_controller.h"
#include "tests/app/discovery/discovery_fixture.h"

// The drift-bottle screen opened from the find tab of the app launched as user "500", against
// the loopback server's sea.
class BottleScreens : public DiscoveryApp {
 protected:
  using Bottles = demo::DriftBottleHandlers;

  void SetUp() override {
    DiscoveryApp::SetUp();
    if (HasFatalFailure()) return;
    bottles = Bottles::install(*loopback, "500");
    // No head pictures: the tests reach no host but the loopback server.
    bottles->addPerson("500", {"我自己", "", 1, "1990-01-01"});
    bottles->addPerson("7", {"小美", "", 2, "1995-06-01"});
    bottles->addPerson("8", {"小刚", "", 1, ""});
  }

  std::shared_ptr<DriftBottleVC> openSea() {
    launch();
    h.selectTab(3);
    settle();
    auto find = std::dynamic_pointer_cast<FindVC>(stack()->viewControllers().front());
    if (!find) return nullptr;
    h.select(find->tableView(), {0, 0});
    settleTransition();
    sea = std::dynamic_pointer_cast<DriftBottleVC>(stack()->topViewController());
    return sea;
  }

  std::shared_ptr<ui::NavigationController> stack() const { return tabStack(3); }
  std::shared_ptr<ui::ViewController> top() const { return stack()->topViewController(); }
  template <class Screen>
  std::shared_ptr<Screen> topAs() const {
    return std::dynamic_pointer_cast<Screen>(top());
  }

  void settleTransition() {
    h.advance(ui::NavigationController::kTransitionDuration);
    settle();
  }

  // The sea's button of that tag (0 throw, 1 catch, 2 my bottles).
  std::shared_ptr<ui::View> seaButton(int tag) const { return sea->viewBottom()->subviews().at(static_cast<size_t>(tag)); }

  // Taps catch and lets the answer (and any push) in.
  void catchBottle() {
    h.tap(seaButton(1));
    settle();
    settleTransition();
  }

  // Frames computed in another order differ in the last bits.
  static void expectFrame(const ui::Rect& actual, const ui::Rect& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
  }

  std::shared_ptr<Bottles> bottles;
  std::shared_ptr<DriftBottleVC> sea;
};
