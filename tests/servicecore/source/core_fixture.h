#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/virtual_clock.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/KRTClientCallbacks.h"
#include "tests/servicecore/fakes/fake_services.h"

// The core of the running test.
inline QVCore& currentCore() { return *KRTClient::core(); }
// A JSON text as a quoted C string literal would show it in a recorded call.
inline std::string quoted(const std::string& json) { return "\"" + json + "\""; }

// One test's core world: a virtual clock at 2016-03-01 02:00:00 UTC (TZ fixed to UTC), the fake
// call control, file client and transport registered, and every process-wide value of the core
// reset before and after the test. TearDown fails the test when a service thread outlives it.
// unInitialize while linkEnabled is set waits 300 ms on the virtual clock: advance it from the
// test thread while another thread releases the core.
class CoreTest : public ::testing::Test {
 protected:
  static constexpr double kStart = 1456797600.0;

  void SetUp() override;
  void TearDown() override;

  // initialize with the recording client table; expects success.
  void initializeCore();

  std::shared_ptr<foundation::VirtualClock> clock_;
  FakeTransport transport_;
};

// The client's table with every slot recording its call as "<slot>(<arguments>)": numbers in
// decimal, texts quoted, null texts as null. Slot 15 writes kClientMessageVersion.
class ClientRecorder {
 public:
  static constexpr uint64_t kClientMessageVersion = 987654321;

  static KRTClientCallbacks table();
  static std::vector<std::string> calls();
  // calls() without the trace lines that the core's own threads (service manager, wake-up
  // pipes, keep-alive) write whenever they wake: the lines of the client API stay.
  static std::vector<std::string> apiCalls();
  static void clear();
  static void add(std::string call);
};

// Polls predicate for what real threads must do: false after 30 s of real time (generous, as a
// loaded machine under ThreadSanitizer can starve a thread for seconds).
bool eventually(const std::function<bool()>& predicate);
