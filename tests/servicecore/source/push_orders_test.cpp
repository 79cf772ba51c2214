// The service's operating pushes on the fake transport: log orders, speed-test orders, other
// devices and presence.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "servicecore/source/QVprotobuf/login/IpSpeedTest.pb.h"
#include "servicecore/source/QVprotobuf/login/LogUpload.pb.h"
#include "servicecore/source/QVprotobuf/login/MultiDeviceNotify.pb.h"
#include "servicecore/source/QVprotobuf/login/PublishPresenceResp.pb.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_files.h"
#include "tests/servicecore/source/login_fixture.h"

namespace {

class PushOrderTest : public LoginTest {
 protected:
  void SetUp() override {
    LoginTest::SetUp();
    loggedIn();
    ClientRecorder::clear();
    ServiceLog::clear();
  }
  void pushRecord(uint32_t type, const google::protobuf::MessageLite& record) {
    receive(envelopeOf(type, 0, &record));
  }
  static int logged(const std::string& entry) {
    int count = 0;
    for (const std::string& line : ServiceLog::entries()) count += line == entry;
    return count;
  }
};

TEST_F(PushOrderTest, LogOrdersReachTheClientWithTheirDeadline) {
  LogUploadInner on;
  on.set_enable(1);
  pushRecord(7, on);
  EXPECT_TRUE(clientGets("22(true,-1,-1,-1)"));
  LogUploadInner timed;
  timed.set_enable(1);
  timed.set_level(3);
  timed.set_policy(2);
  timed.set_timeoutminutes(30);
  pushRecord(7, timed);
  EXPECT_TRUE(clientGets("22(true,3,2," + std::to_string(static_cast<int64_t>(kStart) + 1800) + ")"));
}

TEST_F(PushOrderTest, ASpeedTestOrderProbesEachListedHost) {
  IpSpeedTestInner order;
  order.set_policy(2);
  order.add_serveraddr()->set_host("10.0.0.1");
  order.add_serveraddr();  // no host: skipped
  auto* third = order.add_serveraddr();
  third->set_host("10.0.0.3");
  third->set_port(7000);
  pushRecord(5, order);
  settle();
  EXPECT_EQ(logged("file:AsynCheckNetStat"), 2);
}

TEST_F(PushOrderTest, EmptyDeviceAndPresencePushesStillReachTheirSlots) {
  pushRecord(11, MultiDeviceNotifyInner());
  EXPECT_TRUE(clientGets("11(\"\")"));  // no devices: no text
  PublishPresenceRespInner presence;
  auto* friendEntry = presence.add_friends();
  friendEntry->set_useracc("bob");
  friendEntry->set_type(1);
  pushRecord(17, presence);
  EXPECT_TRUE(clientGets("6(\"{\n\t\"friends\":\t[{\n\t\t\t\"useracc\":\t\"bob\",\n\t\t\t\"type\":\t1\n\t\t}]\n}\")"));
}

TEST_F(PushOrderTest, AnImmediateSpeedResultGoesAheadAsItsOwnRequest) {
  FileJobRecord job;
  std::snprintf(job.checkHost, sizeof job.checkHost, "%s", "10.0.0.9");
  job.checkPort = 7000;
  job.uploadPolicy = 2;
  const std::size_t before = sentCount(5);
  qvcore_process_ping_server(&currentCore(), 9, 0, 20, 10, 30, &job, 0.05F);
  EXPECT_TRUE(sendsReach(5, before + 1));
}

}  // namespace
