#include "servicecore/source/QVprotobuf/login/ReceivedMessages.h"

#include "servicecore/source/QVprotobuf/login/Base64.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "tests/servicecore/source/QVprotobuf/login/json_text.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

#include <zlib.h>

namespace {

using namespace qvproto;

std::string deflated(std::string_view text) {
  std::string out(compressBound(text.size()), '\0');
  uLongf length = out.size();
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(text.data()),
                      text.size(), 6),
            Z_OK);
  out.resize(length);
  return out;
}

PushMsgInner fullPush() {
  PushMsgInner record;
  record.set_version(18446744073709551615u);
  record.set_msgtype(2);
  record.set_msgid("m1");
  record.set_msgcontent("hello");
  record.set_msgsender("alice");
  record.set_msgreceiver("bob");
  record.set_msgdomain("ud");
  record.set_msgfilename("f.amr");
  record.set_msgfileurl("http://x/f");
  record.set_msgdatecreated("2016-03-01 10:00:00");
  record.set_spare12("zz");
  record.set_msgsendernick("Al");
  record.set_msgfilesize("12");
  return record;
}

TEST(PushMessage, EveryFieldInItsPlace) {
  auto pushed = pushMessageJson(fullPush());
  ASSERT_TRUE(pushed);
  EXPECT_EQ(pushed->version, 18446744073709551615u);
  EXPECT_EQ(pushed->code, 0);
  EXPECT_EQ(compact(pushed->json),
            R"({"version":18446744073709551615,"msgContent":"aGVsbG8=","msgDateCreated":"2016-03-01 10:00:00",)"
            R"("msgDomain":"dWQ=","msgFileName":"f.amr","msgFileUrl":"http://x/f","msgFileSize":"12","msgId":"m1",)"
            R"("msgReceiver":"bob","msgSender":"alice","msgSenderNick":"Al","msgType":2})");
}

TEST(PushMessage, VersionsAboveTwoToTheFiftyThreeKeepEveryDigit) {
  // 2^53 + 1 and 2^64 - 59 would both be rounded by a double.
  for (uint64_t version : {9007199254740993u, 18446744073709551557u}) {
    PushMsgInner record;
    record.set_version(version);
    auto pushed = pushMessageJson(record);
    ASSERT_TRUE(pushed);
    EXPECT_EQ(compact(pushed->json), R"({"version":)" + std::to_string(version) + R"(,"msgContent":"","msgType":1})");
  }
}

TEST(PushMessage, WithoutVersionNothingIsReported) {
  PushMsgInner record = fullPush();
  record.clear_version();
  EXPECT_FALSE(pushMessageJson(record));
}

TEST(PushMessage, FromThePayloadOfAnEnvelope) {
  // version 5, content "hi", field 20 that this client does not know
  const std::string payload = bytes("0a 08 05 22 02 68 69 a2 01 01 7a");
  PushMsgInner record;
  ASSERT_EQ(decodePayload(record, payload, 0), 0);
  auto pushed = pushMessageJson(record);
  ASSERT_TRUE(pushed);
  EXPECT_EQ(compact(pushed->json), R"({"version":5,"msgContent":"aGk=","msgType":1})");
}

TEST(PushMessage, UserDataOfGroupNoticesStaysText) {
  struct Case {
    const char* name;
    std::optional<uint32_t> msgType;
    std::string domain;
    const char* json;
  } cases[] = {
      {"group notice", 9, R"({"a":1})", R"({"version":1,"msgContent":"","msgDomain":"{\"a\":1}","msgType":9})"},
      {"text", std::nullopt, "SPTKEY", R"({"version":1,"msgContent":"","msgDomain":"U1BUS0VZ","msgType":1})"},
      {"empty user data", 4, "", R"({"version":1,"msgContent":"","msgDomain":"","msgType":4})"},
      {"type 0 is kept", 0, "", R"({"version":1,"msgContent":"","msgDomain":"","msgType":0})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PushMsgInner record;
    record.set_version(1);
    if (c.msgType) record.set_msgtype(*c.msgType);
    record.set_msgdomain(c.domain);
    EXPECT_EQ(compact(pushMessageJson(record)->json), c.json);
  }
}

TEST(PushMessage, TextsStopAtTheirFirstZeroByte) {
  PushMsgInner record;
  record.set_version(1);
  record.set_msgsender(std::string("al\0ice", 6));
  record.set_msgcontent(std::string("a\0b", 3));
  EXPECT_EQ(compact(pushMessageJson(record)->json), R"({"version":1,"msgContent":"YQBi","msgSender":"al","msgType":1})");
}

struct ContentCase {
  const char* name;
  std::string content;
  uint32_t plainLength;
  std::string json;  // value of "msgContent"
  int code;
};

TEST(PushMessage, ContentRule) {
  const std::string hundred(100, 'a');
  const std::string packed = deflated(hundred);
  const ContentCase cases[] = {
      {"plain bytes", "hello", 0, "aGVsbG8=", 0},
      {"compressed", deflated("hello"), 5, "aGVsbG8=", 0},
      {"plain length one short still fits the extra byte", packed, 99, base64Encode(hundred), 0},
      {"plain length two short", packed, 98, base64Encode(packed), kContentInflateFailed},
      {"plain length far too short", packed, 10, base64Encode(packed), kContentInflateFailed},
      {"plain length far too long reserves nothing", packed, 4294967295u, base64Encode(hundred), 0},
      {"inflated text stops at a zero byte", deflated(std::string("ab\0cd", 5)), 5, "YWI=", 0},
      {"not zlib", "hello", 5, "aGVsbG8=", kContentInflateFailed},
      {"cut short", packed.substr(0, packed.size() - 3), 100, base64Encode(packed.substr(0, packed.size() - 3)),
       kContentInflateFailed},
      {"empty with a plain length", "", 5, "", kContentInflateFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PushMsgInner record;
    record.set_version(1);
    record.set_msgcontent(c.content);
    record.set_msgcontentlen(c.plainLength);
    auto pushed = pushMessageJson(record);
    ASSERT_TRUE(pushed);
    EXPECT_EQ(compact(pushed->json), R"({"version":1,"msgContent":")" + c.json + R"(","msgType":1})");
    EXPECT_EQ(pushed->code, c.code);
  }
}

TEST(PushMessage, InflatingAnswersAsUncompressWould) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += static_cast<char>('a' + i * 7 % 26);
  const std::string packed = deflated(text);
  for (uint32_t plainLength : {0u, 1u, 4095u, 4096u, 19998u, 19999u, 20000u, 20001u, 65536u}) {
    SCOPED_TRACE(plainLength);
    std::string buffer(size_t{plainLength} + 1, '\0');
    uLongf length = buffer.size();
    const int expected = uncompress(reinterpret_cast<Bytef*>(buffer.data()), &length,
                                    reinterpret_cast<const Bytef*>(packed.data()), packed.size());
    std::optional<ZlibOutcome> heard;
    int code = 0;
    receivedContentBase64(&packed, plainLength, code, [&](const ZlibOutcome& o) { heard = o; });
    if (plainLength == 0) {
      EXPECT_FALSE(heard);
      continue;
    }
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->result, expected);
    EXPECT_EQ(code, expected == Z_OK ? 0 : kContentInflateFailed);
    if (expected == Z_OK) {
      EXPECT_EQ(heard->destLength, length);
    }
    EXPECT_EQ(heard->sourceLength, static_cast<int>(packed.size()));
  }
}

TEST(SyncMessages, KeysOfEachMessageInOrder) {
  SyncMsgRespInner record;
  InstantMessage* first = record.add_messages();
  first->set_version(101);
  first->set_msgcontent(deflated("hello"));
  first->set_msgcontentlen(5);
  first->set_msgsender("alice");
  InstantMessage* second = record.add_messages();
  second->set_msgtype(9);
  second->set_msgdomain(R"({"g":"1"})");
  second->set_mcmevent(3);
  second->set_msgid("m2");
  second->set_msgfilesize("7");

  const SyncedMessages synced = syncMessagesJson(record);
  EXPECT_EQ(synced.count, 2u);
  EXPECT_EQ(synced.code, 0);
  EXPECT_EQ(compact(synced.json),
            R"({"messages":[)"
            R"({"msgContent":"aGVsbG8=","msgSender":"alice","msgType":1,"mcmEvent":0,"version":101},)"
            R"({"msgContent":"","msgDomain":"{\"g\":\"1\"}","msgFileSize":"7","msgId":"m2","msgType":9,"mcmEvent":3}]})");
}

TEST(SyncMessages, NoMessagesNoText) {
  const SyncedMessages synced = syncMessagesJson(SyncMsgRespInner());
  EXPECT_EQ(synced.count, 0u);
  EXPECT_EQ(synced.json, "");
  EXPECT_EQ(synced.code, 0);
}

TEST(SyncMessages, OneContentThatDoesNotInflateFailsTheAnswerMarksItAndKeepsEveryMessage) {
  SyncMsgRespInner record;
  InstantMessage* bad = record.add_messages();
  bad->set_msgcontent("zz");
  bad->set_msgcontentlen(10);
  record.add_messages()->set_msgcontent("ok");
  int heard = 0;
  const SyncedMessages synced = syncMessagesJson(record, [&](const ZlibOutcome&) { ++heard; });
  EXPECT_EQ(synced.code, kContentInflateFailed);
  EXPECT_EQ(synced.count, 2u);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(compact(synced.json),
            R"({"messages":[{"msgContent":"eno=","msgType":1,"contentUnreadable":1,"mcmEvent":0},)"
            R"({"msgContent":"b2s=","msgType":1,"mcmEvent":0}]})");
}

}  // namespace
