#include "tests/servicecore/source/address_fixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "servicecore/source/KRTClient.h"

void AddressTest::SetUp() {
  CoreTest::SetUp();
  initializeCore();
  core_ = KRTClient::core();
  KRTClient::setTraceFlag(true, nullptr, 0, nullptr, nullptr, 0, 0);
  ServiceLog::clear();
  ClientRecorder::clear();
  directory_ = std::filesystem::path(::testing::TempDir()) /
               ("addr-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(directory_);
  std::filesystem::create_directories(directory_);
}

void AddressTest::TearDown() {
  CoreTest::TearDown();
  std::filesystem::remove_all(directory_);
}

void AddressTest::add(const std::string& host, int32_t port, int32_t type, uint8_t priority,
                      bool selected, int32_t version) {
  ProxyAddr entry;
  entry.type = type;
  host.copy(entry.host, sizeof entry.host - 1);
  entry.port = port;
  entry.priority = priority;
  entry.isSelected = selected;
  entry.version = version;
  ASSERT_EQ(qvcore_add_proxy_addr(core_, host + ":" + std::to_string(port), entry), 0);
}

std::map<std::string, std::string> AddressTest::table() const {
  std::lock_guard guard(core_->m_proxyAddrsLock);
  std::map<std::string, std::string> described;
  for (const auto& [key, entry] : core_->m_ServiceCoreProxyAddrMap) {
    std::string text = std::to_string(entry.type) + "/p" + std::to_string(entry.priority);
    if (entry.isSelected) text += "/tried";
    if (entry.version != 0) text += "/v" + std::to_string(entry.version);
    const std::string address = std::string(entry.host) + ":" + std::to_string(entry.port);
    if (address != key) text += "/" + address;
    described[key] = text;
  }
  return described;
}

bool AddressTest::traced(const std::string& text) {
  for (const std::string& call : ClientRecorder::calls()) {
    if (call.rfind("1(", 0) == 0 && call.find(text) != std::string::npos) return true;
  }
  return false;
}

void AddressTest::writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string AddressTest::readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

FakeFileClient& AddressTest::fileClient() const {
  return static_cast<FakeFileClient&>(*core_->m_fileClient);
}

std::string AddressTest::connector() const {
  const QVserviceManage& manage = *core_->m_serviceManage;
  return manage.connectorHost() + ":" + std::to_string(manage.connectorPort());
}
