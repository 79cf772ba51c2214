/*
 * Checks the life of the facade and of the core under it. The StartUp tests cover creation: one
 * instance across threads, the address file copied or kept, and failures that leave a usable
 * facade with its first error recorded. The ShutDown tests cover the drop: threads end, late
 * events and pending requests go nowhere, and work in progress is waited for. Much of a test's
 * setting must be in place before the first call of facade(), because that call runs the start-up.
 */
#include "KRTiPhoneSDK/QVDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "KRTiPhoneSDK/QVCallBackBlock.h"
#include "KRTiPhoneSDK/QVCallbackBridge.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/files.h"
#include "servicecore/source/KRTCallbackBridge.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/servicecore.h"
#include "tests/KRTiPhoneSDK/device_fixture.h"
#include "tests/servicecore/fakes/fake_services.h"

namespace {

using StartUp = DeviceTest;

std::size_t callControlsMade() {
  // Counts the creation lines in the service log; one is written for each call control, so the
  // count tells how often a core was set up.
  const auto entries = ServiceLog::entries();
  return static_cast<std::size_t>(std::count(entries.begin(), entries.end(), "call:create"));
}

TEST_F(StartUp, RunsOnceAndLeavesTheCoreEncryptedAndPointedAtTheServerFile) {
  std::shared_ptr<QVDevice> fromOtherThread;
  // Both threads ask for the instance at about the same time, so creation has to hold against a
  // race.
  std::thread other([&] { fromOtherThread = QVDevice::sharedInstance(); });
  const auto fromMain = QVDevice::sharedInstance();
  // The other thread writes fromOtherThread, so it must have ended before the value is read.
  other.join();

  EXPECT_EQ(fromMain, fromOtherThread);
  EXPECT_EQ(QVDevice::current(), fromMain);
  EXPECT_EQ(callControlsMade(), 1u) << "one core, made once";
  ASSERT_NE(KRTClient::core(), nullptr);
  EXPECT_TRUE(KRTClient::core()->m_encryptEnabled);
  EXPECT_EQ(connector(), std::string(service_->host()) + ":" + std::to_string(service_->port()));
  const std::string copy = foundation::files::cachesDir() + "/config.data";
  // The cached copy must match the bundle's file byte for byte.
  EXPECT_EQ(foundation::files::read(copy), foundation::files::read(sdkBundle() + "/ServerAddr.xml"));
  EXPECT_FALSE(fromMain->isSandbox());
  EXPECT_EQ(fromMain->startupError().errorCode(), 0);
  EXPECT_EQ(fromMain->companyId(), "marisovela");
  EXPECT_FALSE(QVShareData::sharedInstance()->isDisplayAuthWarn());
  EXPECT_TRUE(fromMain->messageManager());
  EXPECT_TRUE(fromMain->VoIPManager());
  EXPECT_TRUE(fromMain->meetingManager());
  // The public and the internal accessor give one object under two types, so the pointers are
  // compared after a cast.
  EXPECT_EQ(fromMain->messageManager(), std::static_pointer_cast<QVMessageManager>(fromMain->messageManagerImp()));
}

TEST_F(StartUp, KeepsAnExistingAddressFile) {
  const std::string copy = foundation::files::cachesDir() + "/config.data";
  // The kept file must lead somewhere other than the running service, or the check of the
  // connector would prove nothing. The port is 4322, or 4323 if the service happens to listen on
  // 4322.
  const int keptPort = service_->port() == 4322 ? 4323 : 4322;
  const std::string kept = serverFile("127.0.0.1", keptPort);
  // Written before the facade exists, so start-up finds the file and must leave it alone.
  ASSERT_TRUE(foundation::files::writeAtomic(copy, kept));
  facade();
  EXPECT_EQ(foundation::files::read(copy), kept);
  EXPECT_EQ(connector(), "127.0.0.1:" + std::to_string(keptPort));
}

TEST_F(StartUp, WithoutTheCoreItsFailureIsLoggedOnceAndKept) {
  // With no services the core cannot initialize, yet the facade is still made and carries the
  // error.
  qvcore_set_services({});
  facade();
  EXPECT_EQ(facade().startupError().errorCode(), 171001);
  EXPECT_EQ(KRTClient::core(), nullptr);
  EXPECT_TRUE(h().logs().contains("QVDevice start-up: initialize failed with 171001"));
  EXPECT_FALSE(h().logs().contains("setEncryptEnabled failed")) << "a consequence, not another failure";
  EXPECT_FALSE(h().logs().contains("setServerArr failed"));
}

TEST_F(StartUp, WithoutTheSdkBundleTheCoreGetsAMissingFileAndSaysSo) {
  // Removed before the first use of the facade, so start-up has no address file to copy.
  std::filesystem::remove_all(sdkBundle());
  facade();
  EXPECT_FALSE(foundation::files::exists(foundation::files::cachesDir() + "/config.data"));
  // The recorded error is that of the address step. Unlike the case with no services, the core
  // exists.
  EXPECT_EQ(facade().startupError().errorCode(), 171031);
  EXPECT_TRUE(h().logs().contains("QVDevice start-up: setServerArr failed with 171031"));
  EXPECT_NE(KRTClient::core(), nullptr) << "the core runs all the same";
}

using ShutDown = DeviceTest;

TEST_F(ShutDown, JoinsEveryThreadOfTheCoreAndDropsLateEvents) {
  // Taken before the facade starts, as the number the process has to come back to.
  const std::size_t before = processThreads();
  logInThroughCore();
  EXPECT_GT(processThreads(), before);

  shutDownFacade();
  EXPECT_EQ(QVDevice::current(), nullptr);
  EXPECT_EQ(KRTClient::core(), nullptr);
  EXPECT_EQ(g_fakeThreadsRunning.load(), 0);
  // Polled instead of read once, because the count of the process may settle a moment later than
  // the shutdown returns.
  EXPECT_TRUE(h().pumpUntil([&] { return processThreads() == before; }))
      << processThreads() << " threads, " << before << " before start-up";
  // What a core thread might still deliver finds no facade.
  const KRTClientCallbacks late = krt_client_callbacks();
  if (late.onDismissGroup) late.onDismissGroup(1, 200);
  // Zero means the late event queued no work at all.
  EXPECT_EQ(h().runUntilIdle(), 0u);
}

// Bounded: a fault shows as a failed expectation, not a hung test.
bool waitFor(const std::function<bool()>& done) {
  // The steady clock does not jump with the system time, so the limit holds for five real seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Gives the processor to the thread being waited for.
    std::this_thread::yield();
  }
  return true;
}

// As at the end of the process: the facade is dropped while its parse queue, on its own
// worker, still handles a core event and so holds it. The drop waits for that item, and the
// facade (with its parse queue and the core) is gone when it returns.
TEST_F(ShutDown, WaitsForTheParseItemThatHoldsTheFacade) {
  facade();
  // A weak pointer watches the facade without prolonging its life.
  const std::weak_ptr<QVDevice> weak = QVDevice::current();
  // The parse queue now runs on its own worker. In manual mode an item would wait for this thread,
  // which is about to block in the drop.
  dispatch::setManual(false);
  std::atomic<bool> running{false};
  std::atomic<bool> finished{false};
  // The item uses locals of this test by reference, so the test must not return before the item
  // has finished; the wait near the end sees to that.
  qvbridge::onParseQueue([&](QVDevice&) {
    running = true;
    // Holds the item until the drop has begun, so its last step surely runs while the shutdown is
    // under way.
    waitFor([] { return QVDevice::current() == nullptr; });
    finished = true;
  });
  // The drop may not start before the item does, or there would be nothing to wait for.
  ASSERT_TRUE(waitFor([&] { return running.load(); }));

  shutDownFacade();
  EXPECT_TRUE(finished.load()) << "the item still ran after the drop";
  EXPECT_TRUE(weak.expired()) << "the facade outlived its drop";
  EXPECT_EQ(KRTClient::core(), nullptr);
  waitFor([&] { return finished.load(); });
  // Goes back to the manual mode the test began with, once no item is left on the worker.
  dispatch::setManual(true);
}

TEST_F(ShutDown, LetsPendingRequestsGoWithoutAnsweringThem) {
  logInThroughCore();
  // The service takes the messages but withholds its answers, so the three requests stay pending.
  comm_->holdSendAnswers(true);
  int answered = 0;
  for (int i = 0; i < 3; ++i) {
    uint32_t clientNo = 0;
    // The call fills in the client number under which the record below is kept; a return of 0
    // means the core took the message.
    ASSERT_EQ(KRTClient::sendTextMessage(&clientNo, 1, kPeer, "hello", nullptr), 0);
    auto record = std::make_shared<QVCallBackBlock>();
    record->argv1 = std::string("message ") + std::to_string(i);
    record->setOneObjectCompletion([&answered](const QVError&, const std::any&) { ++answered; });
    QVShareData::sharedInstance()->setCallback(record, clientNo);
  }
  // All three have arrived at the service, so what is missing at shutdown is the answers and not
  // the sending.
  ASSERT_TRUE(h().pumpUntil([this] { return comm_->mailbox(kPeer).size() == 3; }));

  shutDownFacade();
  // Runs what may still be queued, so a completion called late would be counted too.
  h().runUntilIdle();
  EXPECT_EQ(KRTClient::core(), nullptr);
  EXPECT_EQ(answered, 0);
}

}  // namespace
