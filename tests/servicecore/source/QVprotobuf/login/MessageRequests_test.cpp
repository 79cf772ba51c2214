#include "servicecore/source/QVprotobuf/login/MessageRequests.h"

#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

#include <zlib.h>

namespace {

using namespace qvproto;

std::string inflateAll(const std::string& compressed, size_t size) {
  std::string out(size, '\0');
  uLongf length = size;
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                       reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()),
            Z_OK);
  out.resize(length);
  return out;
}

TEST(SendMsg, TextMessageBytes) {
  SendMsgInner record;
  ASSERT_EQ(fillSendMsg(record, 1, "hi", "bob", "u"), 0);
  // no field 1 for text; content, receiver, user data
  EXPECT_EQ(hex(record.SerializeAsString()), "1a 02 68 69 2a 03 62 6f 62 32 01 75");
}

TEST(SendMsg, LocationCarriesItsType) {
  SendMsgInner record;
  ASSERT_EQ(fillSendMsg(record, 5, "x", "bob", nullptr), 0);
  EXPECT_EQ(hex(record.SerializeAsString()), "08 05 1a 01 78 2a 03 62 6f 62");
}

TEST(SendMsg, EmptyTextIsPresentEmptyUserDataIsNot) {
  SendMsgInner record;
  ASSERT_EQ(fillSendMsg(record, 1, "", "bob", ""), 0);
  EXPECT_EQ(hex(record.SerializeAsString()), "1a 00 2a 03 62 6f 62");

  SendMsgInner withoutText;
  ASSERT_EQ(fillSendMsg(withoutText, 1, nullptr, "bob", nullptr), 0);
  EXPECT_FALSE(withoutText.has_msgcontent());
}

TEST(SendMsg, ReceiverIsRequired) {
  SendMsgInner record;
  EXPECT_EQ(fillSendMsg(record, 1, "hi", "", nullptr), kArgumentMissing);
  EXPECT_EQ(fillSendMsg(record, 1, "hi", nullptr, nullptr), kArgumentMissing);
  EXPECT_EQ(record.ByteSizeLong(), 0u);
}

TEST(SendMsg, CompressionStartsAfterTwoHundredBytes) {
  std::string threeByteChars;
  for (int i = 0; i < 67; ++i) threeByteChars += "\xe4\xbd\xa0";  // 你
  struct Case {
    const char* name;
    std::string text;
    bool compressed;
  } cases[] = {
      {"200 bytes", std::string(200, 'a'), false},
      {"201 bytes", std::string(201, 'a'), true},
      {"66 three-byte characters", threeByteChars.substr(0, 198), false},
      {"67 three-byte characters", threeByteChars, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SendMsgInner record;
    std::optional<ZlibOutcome> heard;
    ASSERT_EQ(fillSendMsg(record, 1, c.text.c_str(), "bob", nullptr, [&](const ZlibOutcome& o) { heard = o; }), 0);
    EXPECT_EQ(record.has_msgcontentlen(), c.compressed);
    EXPECT_EQ(heard.has_value(), c.compressed);
    if (!c.compressed) {
      EXPECT_EQ(record.msgcontent(), c.text);
      continue;
    }
    EXPECT_EQ(record.msgcontentlen(), c.text.size());
    EXPECT_EQ(hex(record.msgcontent().substr(0, 2)), "78 9c");  // zlib header of level 6
    EXPECT_EQ(inflateAll(record.msgcontent(), c.text.size()), c.text);
    EXPECT_EQ(heard->result, Z_OK);
    EXPECT_EQ(heard->destLength, record.msgcontent().size());
    EXPECT_EQ(heard->sourceLength, static_cast<int>(c.text.size()));
  }
}

TEST(SendMsg, CompressedFormIsUsedEvenWhenLonger) {
  // 201 bytes that do not compress: zlib's form is longer than the text and goes out all the same.
  std::string noise;
  uint32_t state = 12345;
  for (int i = 0; i < 201; ++i) {
    state = state * 1103515245u + 12345u;
    noise.push_back(static_cast<char>(1 + (state >> 16) % 255));  // no zero byte: it is a C text
  }
  SendMsgInner record;
  ASSERT_EQ(fillSendMsg(record, 1, noise.c_str(), "bob", nullptr), 0);
  EXPECT_GT(record.msgcontent().size(), noise.size());
  EXPECT_EQ(record.msgcontentlen(), 201u);
}

TEST(DeleteReadMsg, NeedsOneDesignation) {
  DeleteReadMsgInner record;
  EXPECT_EQ(fillDeleteReadMsg(record, "", ""), kArgumentMissing);
  EXPECT_EQ(fillDeleteReadMsg(record, nullptr), kArgumentMissing);
  ASSERT_EQ(fillDeleteReadMsg(record, "18446744073709551615"), 0);
  EXPECT_FALSE(record.has_spare2());
  EXPECT_EQ(hex(record.SerializeAsString()).substr(0, 5), "0a 14");

  DeleteReadMsgInner secondOnly;
  ASSERT_EQ(fillDeleteReadMsg(secondOnly, "", "x"), 0);
  EXPECT_EQ(hex(secondOnly.SerializeAsString()), "12 01 78");
}

TEST(SyncMsg, VersionListIsRequired) {
  SyncMsgInner record;
  EXPECT_EQ(fillSyncMsg(record, ""), kArgumentMissing);
  ASSERT_EQ(fillSyncMsg(record, "101,102,103"), 0);
  EXPECT_EQ(frameHex(record), "0d 0a 0b 31 30 31 2c 31 30 32 2c 31 30 33");
}

TEST(ConfirmMsg, VersionNearTwoToTheSixtyFour) {
  ConfirmMsgInner record;
  fillConfirmMsg(record, 18446744073709551615u);
  EXPECT_EQ(frameHex(record), "0b 08 ff ff ff ff ff ff ff ff ff 01");
}

}  // namespace
