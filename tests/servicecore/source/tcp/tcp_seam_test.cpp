// The core reaches the TCP transport through the transport_* functions.

#include <gtest/gtest.h>

#include <string>

#include "servicecore/source/QVTransport.h"
#include "servicecore/source/qverrors.h"
#include "tests/servicecore/source/tcp/tcp_fixture.h"

namespace {

TEST(TcpTransportSeam, TheTcpTransportServesWhenNoOtherIsInstalled) {
  qvcore_set_transport(nullptr);
  EXPECT_EQ(qvcore_transport(), &QVTcpTransport::sharedInstance());
}

TEST(TcpTransportSeam, CoreOperationsDriveTheSharedTransport) {
  qvcore_set_transport(nullptr);
  LinkRecorder::clear();
  auto service = loopback::LoopbackService::start();
  ASSERT_TRUE(service);
  service->answer(20, 200);

  transport_set_connect_timeout(200);
  transport_set_keepalive_interval(45000);
  ASSERT_EQ(transport_init(LinkRecorder::ops()), 0);
  const std::string login = envelopeFrame(20, 1);
  ASSERT_EQ(transport_send_message(reinterpret_cast<const uint8_t*>(login.data()),
                                   static_cast<int32_t>(login.size()), service->host(),
                                   service->port(), kLinkModeConnect),
            kTransportSent);
  ASSERT_TRUE(LinkRecorder::waitFor([](const LinkLog& log) { return log.frames.size() == 1; }));
  EXPECT_EQ(transport_keep_alive(0), 45);
  EXPECT_TRUE(service->waitFor([](const auto& counts) { return counts.heartbeats == 1; }));

  EXPECT_EQ(transport_close_connection(service->host(), service->port()), 0);
  EXPECT_EQ(transport_close_connection(service->host(), service->port()), kTransportNoConnection);
  transport_close_all();
  transport_quit();
  EXPECT_EQ(transport_send_message(reinterpret_cast<const uint8_t*>(login.data()),
                                   static_cast<int32_t>(login.size()), service->host(),
                                   service->port(), kLinkModeConnect),
            kTransportNoLink);
  EXPECT_TRUE(LinkRecorder::log().errors.empty());
}

}  // namespace
