#include "servicecore/source/tcp/tcp_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/servicecore/source/tcp/tcp_fixture.h"

namespace {

TcpFrameItem scan(const std::string& bytes) {
  return tcp_frame_next(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(TcpFrame, FrontOfBufferByCase) {
  using K = TcpFrameItem;
  const struct {
    const char* name;
    std::string bytes;
    TcpFrameItem::Kind kind;
    int32_t headSize;
    int32_t length;
  } cases[] = {
      {"empty", "", K::kNeedMore, 0, 0},
      {"heartbeat", std::string(1, '\0'), K::kHeartbeat, 1, 0},
      {"zero length written long", std::string("\x80\x00", 2), K::kHeartbeat, 2, 0},
      {"one-byte frame", rawFrame("x"), K::kFrame, 1, 1},
      {"frame followed by more", rawFrame("abc") + "zz", K::kFrame, 1, 3},
      {"envelope incomplete", rawFrame("abc").substr(0, 3), K::kNeedMore, 1, 3},
      {"length cut inside its varint", varint(300).substr(0, 1), K::kNeedMore, 0, 44},
      {"two-byte length", rawFrame(std::string(300, 'a')), K::kFrame, 2, 300},
      {"largest length, body missing", varint(1048576), K::kNeedMore, 3, 1048576},
      {"one past the limit", varint(1048577), K::kBadLength, 3, 1048577},
      {"negative in its low 32 bits", varint(0xffffffffu), K::kBadLength, 5, -1},
      {"high groups beyond 32 bits ignored", varint((uint64_t{1} << 40) | 5) + "12345", K::kFrame,
       6, 5},
      {"varint of ten bytes still running", std::string(10, '\x80'), K::kBadLength, 10, 0},
      {"nine running bytes may still end", std::string(9, '\x80'), K::kNeedMore, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TcpFrameItem item = scan(c.bytes);
    EXPECT_EQ(item.kind, c.kind);
    EXPECT_EQ(item.headSize, c.headSize);
    if (c.headSize > 0 || c.kind == K::kBadLength) {
      EXPECT_EQ(item.length, c.length);
    }
  }
}

TEST(TcpFrame, ExactlyTheLimitIsAFrame) {
  const std::string frame = rawFrame(std::string(kTcpFrameMaxLength, 'm'));
  const TcpFrameItem item = scan(frame);
  EXPECT_EQ(item.kind, TcpFrameItem::kFrame);
  EXPECT_EQ(item.size(), static_cast<int32_t>(frame.size()));
}

}  // namespace
