#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/shell/net/NetWorkConnect.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "platform/net/curl_transport.h"
#include "platform/testing/counting_transport.h"
#include "platform/ui/navigation_controller.h"
#include "tests/app/shell/screen_fixture.h"

// What a request's callback got, and in which state the app was when it ran.
struct Answer {
  bool called = false;
  int calls = 0;
  foundation::Value reply;
  std::optional<net::Error> error;
};

// Screens talking real HTTP to a loopback application server, before anything is shown.
class LoopbackScreens : public Screens {
 protected:
  void SetUp() override {
    loopback = demo::LoopbackAppServer::start();
    ASSERT_TRUE(loopback);
    loopback->installAsAppServer();
    transport = std::make_shared<testkit::CountingTransport>(std::make_shared<net::CurlTransport>());
    net::Transport::install(transport);
  }

  // Pumps until only `held` requests are still on their way and the other answers have run.
  // An answer that reaches the main loop between its pump and the count may send the next
  // request (a reload) when it runs: only a main loop that ran nothing counts as settled.
  void settle(int held = 0) {
    EXPECT_TRUE(h.pumpUntil([&] { return transport->inFlight() <= held && h.runUntilIdle() == 0; }, 30))
        << "requests still on their way";
  }

  // Every request that reached the path.
  std::vector<demo::ServerRequest> received(std::string_view path) const {
    std::vector<demo::ServerRequest> found;
    for (auto& request : loopback->requests()) {
      if (request.path == path) found.push_back(std::move(request));
    }
    return found;
  }

  std::unique_ptr<demo::LoopbackAppServer> loopback;
  std::shared_ptr<testkit::CountingTransport> transport;
};

// Loopback screens opened as the root of a navigation stack, for screens that push others.
class LoopbackStackScreens : public LoopbackScreens {
 protected:
  // The screen as the root of a navigation stack, its first answers in.
  template <class T>
  std::shared_ptr<T> open(std::shared_ptr<T> screen) {
    stack = h.showInNavigation(screen);
    settle();
    return screen;
  }

  // What was pushed over the root, or null.
  std::shared_ptr<ui::ViewController> pushed() {
    h.advance(ui::NavigationController::kTransitionDuration);
    const auto screens = stack->viewControllers();
    return screens.size() > 1 ? screens.back() : nullptr;
  }

  std::shared_ptr<ui::NavigationController> stack;
};

// The app, launched and logged in, talking real HTTP to a loopback application server.
class AppServerLoopback : public LoopbackScreens {
 protected:
  void SetUp() override {
    LoopbackScreens::SetUp();
    if (HasFatalFailure()) return;
    start(true);
    // What the launch asks for (the home list's first page, say) is answered before the test.
    settle();
    launchRequests = loopback->requestCount();
  }

  // Sends with a callback that records its answer and pumps until it ran.
  Answer await(const std::function<void(NetWorkConnect::Result)>& send) {
    auto answer = std::make_shared<Answer>();
    send([answer](const foundation::Value& reply, const std::optional<net::Error>& error) {
      answer->called = true;
      ++answer->calls;
      answer->reply = reply;
      answer->error = error;
    });
    EXPECT_TRUE(h.pumpUntil([&] { return answer->called; }, 5)) << "no answer";
    h.runUntilIdle();
    return *answer;
  }

  // How many requests the launch made.
  std::size_t launchRequests = 0;
};
