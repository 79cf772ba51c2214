#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/base/run_loop.h"
#include "platform/foundation/shared.h"

// An HTTP server on 127.0.0.1 at a port of the system's choosing, running for one test; the
// test adds its routes to server_ before calling start(). Each connection carries one request,
// so stopping never waits for an idle keep-alive connection.
class Loopback : public ::testing::Test {
 protected:
  void start() {
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    listener_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop() before the listener runs would be lost, and TearDown would wait for good.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(server_.is_running());
    // A first request the library answers by itself orders its function-local statics before
    // every later request for ThreadSanitizer (see orderLibraryStatics in LoopbackAppServer.cpp).
    httplib::Client first("127.0.0.1", port_);
    first.set_read_timeout(30);
    first.Options("/", {{"Range", "bytes=0-0"}});
  }

  void TearDown() override {
    onTearDown();
    foundation::resetShared();  // Joins the shared transport's worker.
    server_.stop();
    if (listener_.joinable()) listener_.join();
    foundation::RunLoop::main().resetForTest();
  }

  // Lets handlers still held by the test go, before the server stops.
  virtual void onTearDown() {}

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Runs the main loop until `done` holds, for at most `seconds` of real time: generous, as the
  // first request of a process took over 5 s under ThreadSanitizer on a loaded machine.
  static bool pumpUntil(const std::function<bool()>& done, double seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (!foundation::RunLoop::main().runOnce()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread listener_;
};
