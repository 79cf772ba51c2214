#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "media/testing/RecordingEngine.h"
#include "platform/base/virtual_clock.h"

// The media C API on a recording engine, on a virtual clock, with the media trace caught.
// Tear-down deletes the engines and checks that every sub-interface was released.
class MediaApiTest : public ::testing::Test {
 protected:
  static constexpr double kNow = 1456797600.0;  // 2016-03-01 02:00:00 UTC

  void SetUp() override;
  void TearDown() override;

  // Both engines created and the calls of their creation forgotten.
  void InitEngines();
  // Trace lines caught since the last call (stamp cut off), as "<level> <text>".
  static std::vector<std::string> TakeTrace();
  // The catcher the fixture installs as the media trace callback.
  static void CatchTrace(int level, const char* line);

  std::shared_ptr<foundation::VirtualClock> clock_;
  std::unique_ptr<RecordingEngine> engine_;
};
