// The message requests as they leave the core: compression of long texts, the enciphered
// payload, the sync, delete and customer-service records, refusals.

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "servicecore/source/ContentCipher.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/QVprotobuf/login/DeleteReadMsg.pb.h"
#include "servicecore/source/QVprotobuf/login/MCMEventData.pb.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/QVprotobuf/login/SendMsg.pb.h"
#include "servicecore/source/QVprotobuf/login/SyncMsg.pb.h"
#include "servicecore/source/servicecore_globals.h"
#include "tests/servicecore/source/login_fixture.h"

namespace {

class MessageRequestTest : public LoginTest {
 protected:
  // sendTextMessage of `text` (null allowed) to "bob"; expects it queued and sent. The record.
  SendMsgInner sent(const char* text, int32_t type = 1) {
    uint32_t clientNo = 0;
    EXPECT_EQ(KRTClient::sendTextMessage(&clientNo, type, "bob", text, nullptr), 0);
    EXPECT_TRUE(sendsReach(29, ++sends_));
    SendMsgInner record;
    EXPECT_TRUE(sentFrame(29, envelope_, &record));
    EXPECT_EQ(envelope_.clientno(), clientNo);
    return record;
  }

  MsgLiteInner envelope_;
  std::size_t sends_ = 0;
};

std::string inflate(const std::string& compressed, std::size_t plainLength) {
  std::string plain(plainLength, '\0');
  uLongf length = plain.size();
  if (uncompress(reinterpret_cast<Bytef*>(plain.data()), &length,
                 reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()) != Z_OK) {
    return "(does not inflate)";
  }
  plain.resize(length);
  return plain;
}

TEST_F(MessageRequestTest, TextsOverTwoHundredBytesGoCompressedWithTheirLength) {
  const std::string limit(200, 'a');
  SendMsgInner record = sent(limit.c_str());
  EXPECT_EQ(record.msgcontent(), limit);
  EXPECT_FALSE(record.has_msgcontentlen());

  const std::string longer(201, 'a');
  record = sent(longer.c_str());
  ASSERT_TRUE(record.has_msgcontentlen());
  EXPECT_EQ(record.msgcontentlen(), 201u);
  EXPECT_LT(record.msgcontent().size(), 201u);
  EXPECT_EQ(inflate(record.msgcontent(), 201), longer);

  std::string wide;
  for (int i = 0; i < 70; ++i) wide += "\xE4\xBD\xA0";  // 70 characters, 210 bytes
  record = sent(wide.c_str());
  EXPECT_EQ(record.msgcontentlen(), 210u) << "the limit counts bytes";
}

TEST_F(MessageRequestTest, TypeOneTravelsAsAnAbsentFieldAndANullTextAsNoContent) {
  EXPECT_FALSE(sent("hi", 1).has_msgtype());
  EXPECT_EQ(sent("hi", 2).msgtype(), 2u);
  EXPECT_TRUE(sent("hi", 0).has_msgtype());
  EXPECT_FALSE(sent(nullptr).has_msgcontent());
  const SendMsgInner empty = sent("");
  EXPECT_TRUE(empty.has_msgcontent());
  EXPECT_EQ(empty.msgreceiver(), "bob");
  EXPECT_FALSE(empty.has_msgdomain());
}

TEST_F(MessageRequestTest, AnEncipheredPayloadIsRoundedToWholeBlocksWithItsPlainLength) {
  ASSERT_EQ(KRTClient::setEncryptEnabled(true), 0);
  struct Case {
    std::size_t textLength;
    uint32_t plainLength;  // the framed record: 6 bytes besides the text
    std::size_t sentLength;
  };
  for (const Case& c : {Case{10, 16, 16}, Case{11, 17, 24}}) {
    SCOPED_TRACE(c.textLength);
    const std::string text(c.textLength, 'x');
    uint32_t clientNo = 0;
    ASSERT_EQ(KRTClient::sendTextMessage(&clientNo, 1, "r", text.c_str(), nullptr), 0);
    ASSERT_TRUE(sendsReach(29, ++sends_));
    ASSERT_TRUE(sentFrame(29, envelope_));
    EXPECT_EQ(envelope_.plainlen(), c.plainLength);
    ASSERT_EQ(envelope_.payload().size(), c.sentLength);

    std::string plain(envelope_.payload().size(), '\0');
    ContentCipherDecrypt(reinterpret_cast<const uint8_t*>(envelope_.payload().data()),
                         static_cast<uint32_t>(envelope_.payload().size()),
                         reinterpret_cast<uint8_t*>(plain.data()), qvcore_content_cipher_key());
    SendMsgInner record;
    ASSERT_EQ(
        ProtoFrameBuffer::decodeMessage(&record, plain.data(), static_cast<int32_t>(c.plainLength)),
        0);
    EXPECT_EQ(record.msgcontent(), text);
    EXPECT_EQ(plain.substr(c.plainLength), std::string(c.sentLength - c.plainLength, '\0'))
        << "padded with zeros";
  }
}

TEST_F(MessageRequestTest, RefusedRequestsKeepTheClientNumberAndSendNothing) {
  uint32_t clientNo = 0;
  EXPECT_EQ(KRTClient::sendTextMessage(&clientNo, 1, "", "hi", nullptr), 171130);
  EXPECT_EQ(KRTClient::syncMessage(&clientNo, ""), 171130);
  EXPECT_EQ(KRTClient::deleteReadMessage(&clientNo, nullptr), 171130);
  EXPECT_EQ(
      KRTClient::sendMcmMessage(&clientNo, 20, "desk", nullptr, nullptr, nullptr, nullptr, nullptr),
      171130)
      << "20 is no customer-service event";
  EXPECT_EQ(KRTClient::sendMcmMessage(&clientNo, 65, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr),
            171130)
      << "no agent logged in";
  EXPECT_EQ(clientNo, 0u);
  settle();
  EXPECT_TRUE(transport_.sent().empty());
}

TEST_F(MessageRequestTest, SyncAndDeleteCarryTheirTextsUnderTheCallersNumber) {
  uint32_t clientNo = 77;
  ASSERT_EQ(KRTClient::syncMessage(&clientNo, "101,102,103"), 0);
  EXPECT_EQ(clientNo, 77u) << "a caller's number is kept";
  SyncMsgInner sync;
  ASSERT_TRUE(sentFrame(27, envelope_, &sync));
  EXPECT_EQ(envelope_.clientno(), 77u);
  EXPECT_EQ(sync.versionlist(), "101,102,103");

  clientNo = 0;
  ASSERT_EQ(manager().AsynDeleteReadMsg(&clientNo, nullptr, "second"), 0);
  DeleteReadMsgInner deleted;
  ASSERT_TRUE(sentFrame(72, envelope_, &deleted));
  EXPECT_FALSE(deleted.has_msgversion());
  EXPECT_EQ(deleted.spare2(), "second");
}

TEST_F(MessageRequestTest, AnAgentLoginsIdServesTheAgentsLaterEventsUntilTheAddressChanges) {
  ASSERT_EQ(KRTClient::setEncryptEnabled(true), 0);
  uint32_t clientNo = 0;
  ASSERT_EQ(KRTClient::sendMcmMessage(&clientNo, 47, nullptr, nullptr, nullptr, nullptr,
                                      "{\"agentId\":\"agent-9\"}", nullptr),
            0);
  EXPECT_EQ(manager().mcmAgentId(), "agent-9");
  clientNo = 0;
  ASSERT_EQ(KRTClient::sendMcmMessage(&clientNo, 65, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr),
            0);
  ASSERT_TRUE(sendsReach(126, 2));
  ASSERT_TRUE(sentFrame(126, envelope_));
  EXPECT_GT(envelope_.plainlen(), 0u) << "customer-service requests are enciphered too";
  std::string plain(envelope_.payload().size(), '\0');
  ContentCipherDecrypt(reinterpret_cast<const uint8_t*>(envelope_.payload().data()),
                       static_cast<uint32_t>(envelope_.payload().size()),
                       reinterpret_cast<uint8_t*>(plain.data()), qvcore_content_cipher_key());
  MCMDataInner record;
  ASSERT_EQ(ProtoFrameBuffer::decodeMessage(&record, plain.data(),
                                            static_cast<int32_t>(envelope_.plainlen())),
            0);
  EXPECT_EQ(record.event(), 65u);
  EXPECT_EQ(record.agentid(), "agent-9");

  ASSERT_EQ(KRTClient::setServiceAddr("v", "10.0.0.1", 8085, "10.0.0.2", 8090), 0);
  EXPECT_EQ(manager().mcmAgentId(), "");
}

TEST_F(MessageRequestTest, TheTraceNeverShowsAMessagesText) {
  KRTClient::setTraceFlag(true, nullptr, 0, nullptr, nullptr, 0, 0);
  sent("a very private line");
  const std::string longer = "another private line " + std::string(200, 'z');
  sent(longer.c_str());
  for (const std::string& call : ClientRecorder::calls()) {
    EXPECT_EQ(call.find("private line"), std::string::npos) << call;
  }
}

}  // namespace
