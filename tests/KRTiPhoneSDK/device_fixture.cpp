/*
 * Builds a fresh world for each facade test and takes it down again, and helps tests that run
 * against real time or need a second process. Set-up installs the service factories, starts the
 * loopback service and writes its port into the bundle before anything calls facade(). Teardown
 * goes the other way: facade, harness, then service. driveUntil() ties the virtual clock to the
 * real one, and startThisTestBinary() gives another client a core of its own.
 */
#include "tests/KRTiPhoneSDK/device_fixture.h"

#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string_view>

#include "platform/foundation/files.h"
#include "platform/foundation/shared.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/servicecore.h"
#include "tests/servicecore/fakes/core_decipher.h"
#include "tests/servicecore/fakes/fake_services.h"

extern char** environ;

void DeviceTest::SetUp() {
  KRTClient::resetProcessState();
  harness_ = std::make_unique<testkit::Harness>();
  ServiceLog::clear();
  // The fake's ids and script are static, so what an earlier test left there would otherwise carry
  // over.
  FakeCallControl::nextCallIds.clear();
  FakeCallControl::script.reset();
  qvcore_set_services({
      [](QVCore& core) { return std::make_unique<FakeCallControl>(core); },
      fileClientFactory_ ? fileClientFactory_
                         : [](QVCore& core) -> std::unique_ptr<QVFileClient> { return std::make_unique<FakeFileClient>(core); },
  });

  service_ = loopback::LoopbackService::start();
  ASSERT_TRUE(service_);
  loopback::LoopbackCommService::Options options;
  options.appId = kAppId;
  options.decipher = decipherAsCore;  // start-up turns the core's encryption on
  comm_ = std::make_unique<loopback::LoopbackCommService>(*service_, options);
  comm_->addAccount(kAccount, kToken);
  comm_->addAccount(kPeer, "bob-token");

  std::filesystem::create_directories(sdkBundle());
  std::filesystem::copy_file(std::string(VELQO_SDK_BUNDLE) + "/ErrorDescription.plist",
                             sdkBundle() + "/ErrorDescription.plist");
  // Written only now because the port is known once the service has started.
  foundation::files::writeAtomic(sdkBundle() + "/ServerAddr.xml", serverFile(service_->host(), service_->port(), fileServerPort_));
}

void DeviceTest::TearDown() {
  // The core's threads (file jobs among them) may still report into the platform: the facade
  // goes first, and its shut-down joins them while the platform's shared objects live.
  shutDownFacade();
  harness_.reset();
  KRTClient::resetProcessState();
  // Checked after the facade's shut-down, when a count above zero means a thread was left running.
  EXPECT_EQ(g_fakeThreadsRunning.load(), 0) << "a service thread outlived the core";
  // The service's handlers use the messaging side: the service stops first.
  service_->close();
  comm_.reset();
  service_.reset();
}

std::string DeviceTest::sdkBundle() const { return harness_->bundleRoot() + "/KRTSDKBundle.bundle"; }

std::string DeviceTest::serverFile(const std::string& host, int port, int fileServerPort) {
  // Values go into the XML unescaped, so a host must hold no markup characters.
  auto group = [](const char* name, const std::string& server, int serverPort) {
    return std::string("  <") + name + "><server><host>" + server + "</host><port>" + std::to_string(serverPort) +
           "</port></server></" + name + ">\n";
  };
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ServerAddr version=\"1\">\n" + group("Connector", host, port) +
         group("LVS", "127.0.0.1", 1) + group("FileServer", "127.0.0.1", fileServerPort) + "</ServerAddr>\n";
}

std::string DeviceTest::connector() {
  const QVserviceManage& manage = *KRTClient::core()->m_serviceManage;
  return manage.connectorHost() + ":" + std::to_string(manage.connectorPort());
}

void DeviceTest::logInThroughCore() {
  // Called only for its effect: it starts the facade, and the core with it, before the login
  // below.
  facade();
  uint32_t clientNo = 0;
  // A zero return is not yet a login; the wait below looks for an accepted one in the service's
  // own record.
  ASSERT_EQ(KRTClient::login(&clientNo, kAccount, kToken, kAppId, 2, "imei-1", 5, 1, 1, nullptr), 0);
  ASSERT_TRUE(h().pumpUntil([this] {
    for (const auto& login : comm_->logins()) {
      if (login.accepted) return true;
    }
    return false;
  }));
}

void DeviceTest::shutDownFacade() { foundation::Shared<QVDevice>::reset(); }

std::size_t processThreads() {
  std::size_t count = 0;
  // Linux lists one directory entry per thread here, so the calling thread is counted too.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

bool driveUntil(testkit::Harness& h, const std::function<bool()>& done, double seconds, double step) {
  using RealClock = std::chrono::steady_clock;
  const auto deadline = RealClock::now() + std::chrono::duration<double>(seconds);
  auto followed = RealClock::now();  // the real time the virtual clock has followed so far
  while (RealClock::now() < deadline) {
    if (h.pumpUntil(done, 0.02)) return true;
    const auto now = RealClock::now();
    // The move is capped and the excess dropped: with a step of 0.5, a round that took 3 real
    // seconds advances the clock by 0.5, and the other 2.5 are never made up. The virtual clock
    // may lag behind real time but does not outrun it here.
    h.advance(std::min(step, std::chrono::duration<double>(now - followed).count()));
    followed = now;
  }
  return done();  // the last move of the clock may have brought it
}

pid_t startThisTestBinary(const std::string& filter, const std::vector<std::string>& extra) {
  static char self[4096];
  // readlink adds no terminator, so one byte is kept back for it.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) return -1;
  self[length] = '\0';
  const auto givenInExtra = [&extra](std::string_view variable) {
    // Whole names are compared: an extra "A=2" displaces an inherited "A=1" but not "AB=1".
    const std::string_view name = variable.substr(0, variable.find('='));
    return std::any_of(extra.begin(), extra.end(), [name](const std::string& entry) {
      return std::string_view(entry).substr(0, entry.find('=')) == name;
    });
  };
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    // The child runs the tests its filter names, not this process's share of a sharded run.
    const std::string_view variable(*entry);
    if (variable.starts_with("GTEST_TOTAL_SHARDS=") || variable.starts_with("GTEST_SHARD_")) continue;
    if (givenInExtra(variable)) continue;
    environment.emplace_back(*entry);
  }
  environment.insert(environment.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  // The pointers lead into the strings of environment, so they are taken only once it has stopped
  // growing; a reallocation would leave them dangling. The array must end in a null pointer.
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // argv wants writable characters, hence the copy of the filter.
  std::string argument = filter;
  char* argv[] = {self, argument.data(), nullptr};
  pid_t child = -1;
  // posix_spawn returns an error number instead of setting errno, and child is meaningful only on
  // 0. Nothing here waits for the child, so reaping it falls to the caller.
  return posix_spawn(&child, self, nullptr, nullptr, argv, envp.data()) == 0 ? child : -1;
}
