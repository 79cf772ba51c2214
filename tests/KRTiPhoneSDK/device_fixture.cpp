#include "tests/KRTiPhoneSDK/device_fixture.h"

#include <filesystem>

#include "platform/foundation/files.h"
#include "platform/foundation/shared.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/servicecore.h"
#include "tests/servicecore/fakes/core_decipher.h"
#include "tests/servicecore/fakes/fake_services.h"

void DeviceTest::SetUp() {
  KRTClient::resetProcessState();
  harness_ = std::make_unique<testkit::Harness>();
  ServiceLog::clear();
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
  foundation::files::writeAtomic(sdkBundle() + "/ServerAddr.xml", serverFile(service_->host(), service_->port(), fileServerPort_));
}

void DeviceTest::TearDown() {
  // The core's threads (file jobs among them) may still report into the platform: the facade
  // goes first, and its shut-down joins them while the platform's shared objects live.
  shutDownFacade();
  harness_.reset();
  KRTClient::resetProcessState();
  EXPECT_EQ(g_fakeThreadsRunning.load(), 0) << "a service thread outlived the core";
  // The service's handlers use the messaging side: the service stops first.
  service_->close();
  comm_.reset();
  service_.reset();
}

std::string DeviceTest::sdkBundle() const { return harness_->bundleRoot() + "/KRTSDKBundle.bundle"; }

std::string DeviceTest::serverFile(const std::string& host, int port, int fileServerPort) {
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
  facade();
  uint32_t clientNo = 0;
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
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}
