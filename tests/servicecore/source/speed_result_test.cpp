// The speed-test result request: the delays it carries and its place at the head of the queue.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "servicecore/source/QVprotobuf/login/IpSpeedResult.pb.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "tests/servicecore/source/service_manage_fixture.h"

namespace {

class SpeedResultTest : public ServiceManageTest {};

TEST_F(SpeedResultTest, TheResultOvertakesWaitingRequestsAndLeavesUnansweredDelaysOut) {
  transport_.holdSends(true);
  const uint32_t first = request(kDeleteRead);
  ASSERT_TRUE(eventually([&] { return transport_.sent().size() == 1; })) << "the first one is held";
  const uint32_t waiting = request(kOfflineCall);
  uint32_t speedNo = 0;
  ASSERT_EQ(manager().AsynIpSpeedResult(&speedNo, 1, 0, "10.0.0.9", 8085, 25, -1, 0, 40), 0);
  EXPECT_NE(speedNo, 0u);
  transport_.holdSends(false);
  ASSERT_TRUE(eventually([&] { return transport_.sent().size() == 3; }));

  const std::vector<FakeTransport::Sent> sent = transport_.sent();
  EXPECT_EQ(sent[0].clientNo, first);
  EXPECT_EQ(sent[1].clientNo, speedNo) << "before the request that was waiting";
  EXPECT_EQ(sent[1].type, 5u);
  EXPECT_EQ(sent[2].clientNo, waiting);

  MsgLiteInner envelope;
  ASSERT_EQ(ProtoFrameBuffer::decodeMessage(&envelope, sent[1].frame.data(),
                                            static_cast<int32_t>(sent[1].frame.size())),
            0);
  IpSpeedResultInner record;
  ASSERT_EQ(ProtoFrameBuffer::decodeMessage(&record, envelope.payload().data(),
                                            static_cast<int32_t>(envelope.payload().size())),
            0);
  EXPECT_EQ(record.networktype(), 1u);
  EXPECT_FALSE(record.has_spare2());
  EXPECT_EQ(record.ip(), "10.0.0.9");
  EXPECT_EQ(record.port(), 8085u);
  EXPECT_EQ(record.lost(), 25u);
  EXPECT_FALSE(record.has_avgdelay()) << "no answer came";
  EXPECT_TRUE(record.has_mindelay());
  EXPECT_EQ(record.mindelay(), 0u);
  EXPECT_EQ(record.maxdelay(), 40u);
}

}  // namespace
