#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/clock.h"
#include "platform/base/dispatch.h"
#include "platform/base/run_loop.h"
#include "platform/base/virtual_clock.h"

// Virtual time from 2016-03-01 10:00 +08:00, manual queues, a clean main loop.
class VirtualTime : public ::testing::Test {
 protected:
  static constexpr double kStart = 1456797600.0;

  void SetUp() override {
    clock_ = std::make_shared<foundation::VirtualClock>(kStart);
    foundation::setClock(clock_);
    dispatch::setManual(true);
  }
  void TearDown() override {
    foundation::RunLoop::main().resetForTest();
    dispatch::resetForTest();
    clock_->shutdown();
    dispatch::setManual(false);
    foundation::setClock(nullptr);
  }

  void advance(double seconds) { clock_->advance(seconds); }
  double now() const { return clock_->now(); }

  std::shared_ptr<foundation::VirtualClock> clock_;
};
