#include "servicecore/source/servicecore.h"

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "servicecore/source/KRTCallbackBridge.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore_files.h"
#include "servicecore/source/servicecore_link.h"
#include "tests/servicecore/source/core_fixture.h"

namespace {

class CoreContextTest : public CoreTest {
 protected:
  QVCore* started() {
    initializeCore();
    return KRTClient::core();
  }
};

TEST_F(CoreContextTest, ANewContextStartsFromItsDefaults) {
  QVCore* core = started();
  EXPECT_EQ(core->m_confirmThreshold, 10);
  EXPECT_EQ(core->m_serverFileRetries, 3);
  EXPECT_FALSE(core->m_encryptEnabled);
  EXPECT_EQ(core->m_authState, 0);
  EXPECT_TRUE(core->m_serverFileEnabled);
  EXPECT_EQ(core->m_serverFileUrl, kDefaultServerFileUrl);
  EXPECT_TRUE(core->m_ServiceCoreProxyAddrMap.empty());
  EXPECT_EQ(qvcore_service_manage(), core->m_serviceManage.get());
}

TEST_F(CoreContextTest, TheContextKeepsTheTableItWasGiven) {
  const QVCoreCallbacks given = krt_core_callbacks();
  QVCore* core = started();
  EXPECT_EQ(std::memcmp(&core->m_callbacks, &given, sizeof given), 0);
  EXPECT_EQ(core->m_callbacks.errorDescription, nullptr);
}

TEST_F(CoreContextTest, StopSendsTheLinkNoticeThenStopsTheServicesInOrder) {
  static std::vector<std::string> notices;
  notices.clear();
  QVCore* core = started();
  core->m_callbacks.linkNotice = [](QVCore*, int32_t state, int32_t intervalMs) {
    notices.push_back(std::to_string(state) + "," + std::to_string(intervalMs));
    ServiceLog::add("linkNotice");
  };
  ServiceLog::clear();
  qvcore_stop(core);
  EXPECT_EQ(notices, std::vector<std::string>{"0,86400000"});
  const std::vector<std::string> expected = {"linkNotice", "transport:quit", "file:Stop"};
  EXPECT_EQ(ServiceLog::entries(), expected);
  EXPECT_EQ(core->m_serviceManage->IsReqProcessing, PROCESS_STATUS_OVER) << "stopping joins";
  EXPECT_EQ(core->m_serviceManage->IsResProcessing, PROCESS_STATUS_OVER);
}

TEST_F(CoreContextTest, RandomPicksStayInRangeAndReseedOnceAfterALoad) {
  QVCore* core = started();
  for (int i = 0; i < 20; ++i) {
    clock_->advance(1);
    EXPECT_EQ(qvcore_random(core, 1), 1);
    const uint16_t pick = qvcore_random(core, 6);
    EXPECT_GE(pick, 1);
    EXPECT_LE(pick, 6);
  }
  // With the reseed flag, five draws are seeded t, t-1, ..., t-4; the last one counts.
  core->m_randomReseed = true;
  const auto t = static_cast<uint32_t>(clock_->now());
  std::minstd_rand last(t - 4);
  EXPECT_EQ(qvcore_random(core, 5), last() % 5 + 1);
  EXPECT_FALSE(core->m_randomReseed);
  std::minstd_rand single(t);
  EXPECT_EQ(qvcore_random(core, 5), single() % 5 + 1);
}

TEST_F(CoreContextTest, TheServerFileSourceNeedsAHostWhenEnabled) {
  QVCore* core = started();
  EXPECT_EQ(qvcore_set_serverfile_dns(core, true, nullptr, 80), 171030);
  EXPECT_EQ(qvcore_set_serverfile_dns(core, true, "", 80), 171030);
  EXPECT_EQ(core->m_serverFileUrl, kDefaultServerFileUrl);
  EXPECT_EQ(KRTClient::setServerFileDns(true, "files.example", 8090), 0);
  EXPECT_EQ(core->m_serverFileUrl,
            "http://files.example:8090/2015-03-26/Corp/marisovela/Download/Attach");
  EXPECT_TRUE(core->m_serverFileEnabled);
  EXPECT_EQ(KRTClient::setServerFileDns(false, nullptr, 0), 0);
  EXPECT_FALSE(core->m_serverFileEnabled);
}

TEST_F(CoreContextTest, TheServerFileSourceMayChangeWhileALoginFailsOver) {
  QVCore* core = started();
  const auto source = [](const char* host) {
    return "http://" + std::string(host) + ":8090/2015-03-26/Corp/marisovela/Download/Attach";
  };
  // Without a Connector every failed login send fetches the address file from the source.
  std::thread failingLogins([core] {
    for (int i = 0; i < 200; ++i) qvcore_process_auth_state(core, 0, kErrSendFailed, nullptr, 0);
  });
  for (int i = 0; i < 200; ++i) {
    KRTClient::setServerFileDns(true, i % 2 ? "a.example" : "b.example", 8090);
  }
  failingLogins.join();
  const std::set<std::string> valid = {kDefaultServerFileUrl, source("a.example"),
                                       source("b.example")};
  std::size_t downloads = 0;
  for (const std::string& entry : ServiceLog::entries()) {
    const std::string prefix = "file:AsynDownloadServerAddrFile(";
    if (entry.rfind(prefix, 0) != 0) continue;
    ++downloads;
    const std::string url = entry.substr(prefix.size(), entry.find(',') - prefix.size());
    EXPECT_EQ(valid.count(url), 1u) << url;
  }
  EXPECT_GT(downloads, 0u);
}

TEST_F(CoreContextTest, EncipheringIsSwitchedOnTheContext) {
  QVCore* core = started();
  EXPECT_EQ(KRTClient::setEncryptEnabled(true), 0);
  EXPECT_TRUE(core->m_encryptEnabled);
}

TEST_F(CoreContextTest, TransportHandlersFindNoCoreAfterRelease) {
  initializeCore();
  const QVTransportOps ops = transport_.ops;
  ops.connectOk("10.0.0.1", 8085, "192.168.1.9");
  EXPECT_TRUE(ServiceLog::contains("call:setLocalIP(192.168.1.9)"));
  ASSERT_EQ(KRTClient::unInitialize(), 0);
  ServiceLog::clear();
  ops.connectOk("10.0.0.1", 8085, "192.168.1.10");
  EXPECT_TRUE(ServiceLog::entries().empty()) << "the freed context is not reached";
}

}  // namespace
