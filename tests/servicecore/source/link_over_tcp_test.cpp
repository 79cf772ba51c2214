// The service manager's requests over the TCP transport to the loopback service, and the
// service's answers back to the client's callbacks.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "servicecore/source/QVTransport.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_globals.h"
#include "tests/servicecore/loopback/LoopbackService.h"
#include "tests/servicecore/source/core_fixture.h"

namespace {

constexpr uint32_t kLogin = 20;
constexpr uint32_t kDeleteRead = 72;  // a result-only answer: client slot 25

class LinkOverTcpTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    service_ = loopback::LoopbackService::start();
    ASSERT_TRUE(service_);
    qvcore_set_transport(nullptr);  // the TCP transport
    initializeCore();
    manager().SetServerAddress("test", service_->host(), service_->port());
  }
  void TearDown() override {
    CoreTest::TearDown();
    service_.reset();
  }

  QVserviceManage& manager() { return *qvcore_service_manage(); }

  uint32_t request(uint32_t type) {
    uint32_t clientNo = 0;
    EXPECT_EQ(manager().PutMsgLiteRequest(&clientNo, type, nullptr), 0);
    return clientNo;
  }

  // A login as the login session queues it: at the head, so it opens the link. The client
  // wants the link, or the login's first result would pause it.
  void login() {
    linkEnabled = true;
    MsgLiteInner envelope;
    envelope.set_type(kLogin);
    envelope.set_clientno(manager().GetNextClientNo());
    ProtoFrameBuffer frame;
    ASSERT_EQ(frame.encodeMessage(&envelope), 0);
    QVserviceManage::ServiceMessage record;
    record.type = kLogin;
    record.clientNo = envelope.clientno();
    record.SetData(frame.data(), static_cast<std::size_t>(frame.length()));
    manager().PutReqMessageFront(record);
  }

  bool clientGets(const std::string& call) {
    return eventually([&] {
      for (const std::string& recorded : ClientRecorder::calls()) {
        if (recorded == call) return true;
      }
      return false;
    });
  }

  std::unique_ptr<loopback::LoopbackService> service_;
};

TEST_F(LinkOverTcpTest, RequestsTravelTheLinkOnceALoginOpenedIt) {
  service_->answer(kDeleteRead, 200);
  const uint32_t early = request(kDeleteRead);
  ASSERT_TRUE(
      clientGets("25(" + std::to_string(early) + "," + std::to_string(kErrSendFailed) + ")"));
  EXPECT_EQ(service_->counts().linksAccepted, 0u);

  login();
  ASSERT_TRUE(service_->waitFor([](const auto& counts) { return counts.frames == 1; }));
  EXPECT_EQ(service_->frames()[0].envelope.type(), kLogin);

  const uint32_t answered = request(kDeleteRead);
  ASSERT_TRUE(clientGets("25(" + std::to_string(answered) + ",200)"));
  EXPECT_EQ(service_->counts().linksAccepted, 1u);
}

}  // namespace
