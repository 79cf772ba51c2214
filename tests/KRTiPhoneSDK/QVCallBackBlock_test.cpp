/*
 * Checks on which thread, and when, completions are released and blocks are run. The test's own
 * thread acts as the main thread, and short-lived threads stand for the others. Each is joined
 * before its results are read, so the plain vectors need no lock. Work queued for the main thread
 * waits until the test drives the loop through h().
 */
#include "KRTiPhoneSDK/QVCallBackBlock.h"

#include <gtest/gtest.h>

#include <thread>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVMainThread.h"
#include "platform/base/run_loop.h"
#include "tests/KRTiPhoneSDK/device_fixture.h"

namespace {

// Notes the thread on which it is let go.
struct ReleaseProbe {
  // The log is a bare pointer, so the vector must outlive every probe that writes to it.
  ReleaseProbe(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
  std::vector<std::string>* log;
  std::string name;
  ~ReleaseProbe() { log->push_back(name + (foundation::isMainThread() ? " on main" : " elsewhere")); }
};

using MainThread = DeviceTest;

TEST_F(MainThread, ARecordDroppedElsewhereLetsItsCompletionsGoOnTheMainThread) {
  std::vector<std::string> released;
  auto record = std::make_shared<QVCallBackBlock>();
  auto completionProbe = std::make_shared<ReleaseProbe>(&released, "completion");
  auto argumentProbe = std::make_shared<ReleaseProbe>(&released, "argv1");
  record->setOneObjectCompletion([completionProbe](const QVError&, const std::any&) {});
  record->argv1 = argumentProbe;
  // The test gives up its own references, so that the record's are the last and its release is
  // what ends the probes.
  completionProbe.reset();
  argumentProbe.reset();

  // Moving the record into the thread leaves none behind here, so the reset there destroys it.
  std::thread([record = std::move(record)]() mutable { record.reset(); }).join();
  EXPECT_EQ(released, std::vector<std::string>{"argv1 elsewhere"});
  h().runUntilIdle();
  EXPECT_EQ(released, (std::vector<std::string>{"argv1 elsewhere", "completion on main"}));
}

TEST_F(MainThread, ARefusalArrivesHalfASecondLaterOnTheCallersLoop) {
  int refused = 0;
  facade().performBolockDelayOnCurThread([&refused] { ++refused; });
  h().runUntilIdle();
  // The two steps add up to 0.5 seconds: nothing may run at 0.499.
  h().advance(0.499);
  EXPECT_EQ(refused, 0);
  h().advance(0.001);
  EXPECT_EQ(refused, 1);
}

TEST_F(MainThread, WorkForTheMainThreadRunsAtOnceThereAndIsQueuedFromElsewhere) {
  std::vector<std::string> ran;
  facade().performBlockOnMainThread([&ran] { ran.push_back("from main"); });
  EXPECT_EQ(ran, std::vector<std::string>{"from main"});
  std::thread([&ran] {
    QVDevice::current()->performBlockOnMainThread([&ran] { ran.push_back("from elsewhere"); });
  }).join();
  EXPECT_EQ(ran.size(), 1u);
  h().runUntilIdle();
  EXPECT_EQ(ran, (std::vector<std::string>{"from main", "from elsewhere"}));
}

TEST_F(MainThread, AReplacedLoginCompletionGoesUncalled) {
  int called = 0;
  facade().setLoginBlock([&called](const QVError&) { ++called; });
  facade().setLoginBlock([&called](const QVError&) { called += 10; });
  // The amounts tell the cases apart: 10 is the second block alone, 1 the first, 11 both.
  facade().loginBlock()(QVError(200, ""));
  EXPECT_EQ(called, 10);
}

}  // namespace
