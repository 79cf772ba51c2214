// Received message content on the fake transport: pushed and synchronised messages up to the
// client as their exact JSON, enciphered and compressed payloads, failures, the notice and the
// version confirmation, the send, person-info and customer-service answers.

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "servicecore/source/ContentCipher.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/QVprotobuf/login/Base64.h"
#include "servicecore/source/QVprotobuf/login/ConfirmMsg.pb.h"
#include "servicecore/source/QVprotobuf/login/MCMEventData.pb.h"
#include "servicecore/source/QVprotobuf/login/PersonInfoResp.pb.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/QVprotobuf/login/PushMsg.pb.h"
#include "servicecore/source/QVprotobuf/login/PushMsgNotify.pb.h"
#include "servicecore/source/QVprotobuf/login/SyncMsgResp.pb.h"
#include "servicecore/source/servicecore_globals.h"
#include "tests/servicecore/source/login_fixture.h"

namespace {

class ReceivedMessageTest : public LoginTest {
 protected:
  void SetUp() override {
    LoginTest::SetUp();
    loggedIn();
    ClientRecorder::clear();
  }

  void push(uint32_t type, const google::protobuf::MessageLite& record) {
    receive(envelopeOf(type, 0, &record));
  }
  // A sync request's answer carrying `record`; its client number.
  uint32_t syncAnswered(const SyncMsgRespInner* record, uint32_t code = 200) {
    uint32_t clientNo = 0;
    EXPECT_EQ(KRTClient::syncMessage(&clientNo, "1,2,3"), 0);
    EXPECT_TRUE(becomesPending(clientNo));
    receive(envelopeOf(27, clientNo, record, code));
    return clientNo;
  }
  // The client calls of one slot, in order.
  static std::vector<std::string> slot(int number) {
    std::vector<std::string> calls;
    const std::string prefix = std::to_string(number) + "(";
    for (std::string& call : ClientRecorder::calls()) {
      if (call.rfind(prefix, 0) == 0) calls.push_back(std::move(call));
    }
    return calls;
  }
};

std::string compressed(const std::string& text) {
  std::string out(compressBound(text.size()), '\0');
  uLongf length = out.size();
  compress2(reinterpret_cast<Bytef*>(out.data()), &length,
            reinterpret_cast<const Bytef*>(text.data()), text.size(), 6);
  out.resize(length);
  return out;
}


PushMsgInner fullMessage() {
  PushMsgInner message;
  message.set_version(4294967296ull);
  message.set_msgtype(2);
  message.set_msgid("m-1");
  message.set_msgcontent("hello");
  message.set_msgsender("bob");
  message.set_msgreceiver("alice");
  message.set_msgdomain("head|nick|1");
  message.set_msgfilename("a.jpg");
  message.set_msgfileurl("http://f/a.jpg");
  message.set_msgdatecreated("2016-03-01 10:00:00");
  message.set_msgsendernick("Bob");
  message.set_msgfilesize("123");
  return message;
}

TEST_F(ReceivedMessageTest, APushedMessageReachesTheClientAsItsJson) {
  push(19, fullMessage());
  const std::string json =
      "{\n\t\"version\":\t4294967296,\n\t\"msgContent\":\t\"aGVsbG8=\",\n"
      "\t\"msgDateCreated\":\t\"2016-03-01 10:00:00\",\n\t\"msgDomain\":\t\"aGVhZHxuaWNrfDE=\",\n"
      "\t\"msgFileName\":\t\"a.jpg\",\n\t\"msgFileUrl\":\t\"http://f/a.jpg\",\n"
      "\t\"msgFileSize\":\t\"123\",\n\t\"msgId\":\t\"m-1\",\n\t\"msgReceiver\":\t\"alice\",\n"
      "\t\"msgSender\":\t\"bob\",\n\t\"msgSenderNick\":\t\"Bob\",\n\t\"msgType\":\t2\n}";
  EXPECT_TRUE(clientGets("13(4294967296," + quoted(json) + ")"));
}

TEST_F(ReceivedMessageTest, ACompressedPushArrivesInflatedAndOneThatDoesNotInflateIsDropped) {
  const std::string text(201, 'a');
  PushMsgInner message;
  message.set_version(1);
  message.set_msgcontent(compressed(text));
  message.set_msgcontentlen(201);
  push(19, message);

  message.set_version(2);
  message.set_msgcontentlen(10);  // too small a room: the inflation fails
  push(19, message);
  message.set_version(3);
  message.set_msgcontent("plain");
  message.clear_msgcontentlen();
  push(19, message);
  ASSERT_TRUE(eventually([] { return slot(13).size() == 2; }));
  settle();
  const std::vector<std::string> calls = slot(13);
  ASSERT_EQ(calls.size(), 2u) << "version 2 is not handed up as if it were good";
  EXPECT_NE(calls[0].find(qvproto::base64Encode(text)), std::string::npos);
  EXPECT_EQ(calls[1].rfind("13(3,", 0), 0u);
}

TEST_F(ReceivedMessageTest, AnEncipheredPushIsReadFromItsPlainLength) {
  PushMsgInner message;
  message.set_version(1);
  message.set_msgcontent("12345678");  // a 13-byte frame
  std::string frame;
  ASSERT_EQ(qvproto::writeFrame(message, frame), 0);
  ASSERT_EQ(frame.size(), 13u);
  std::string enciphered(16, '\0');
  frame.resize(16, '\0');
  ContentCipherEncrypt(reinterpret_cast<const uint8_t*>(frame.data()), 13,
                       reinterpret_cast<uint8_t*>(enciphered.data()), qvcore_content_cipher_key());

  MsgLiteInner envelope;
  envelope.set_type(19);
  envelope.set_errorcode(200);
  envelope.set_payload(enciphered);
  envelope.set_plainlen(200);  // more than was sent: refused, never read past the bytes
  receive(envelope);
  envelope.set_plainlen(13);
  receive(envelope);
  ASSERT_TRUE(eventually([] { return !slot(13).empty(); }));
  settle();
  ASSERT_EQ(slot(13).size(), 1u);
  EXPECT_NE(slot(13)[0].find("MTIzNDU2Nzg="), std::string::npos);
}

TEST_F(ReceivedMessageTest, PushesWithoutVersionOrSuccessAreNotReported) {
  PushMsgInner message = fullMessage();
  receive(envelopeOf(19, 0, &message, 500));
  message.clear_version();
  push(19, message);
  settle();
  EXPECT_TRUE(slot(13).empty());
}

TEST_F(ReceivedMessageTest, ASyncAnswerReportsItsMessagesAsOneJson) {
  SyncMsgRespInner answer;
  InstantMessage* first = answer.add_messages();
  first->set_version(1);
  first->set_msgid("m-1");
  first->set_msgcontent("hello");
  first->set_msgsender("bob");
  first->set_msgreceiver("alice");
  first->set_msgdatecreated("d");
  InstantMessage* second = answer.add_messages();
  second->set_version(2);
  second->set_msgtype(9);
  second->set_msgdomain("{\"notice\":1}");
  second->set_mcmevent(3);
  const uint32_t clientNo = syncAnswered(&answer);
  const std::string json =
      "{\n\t\"messages\":\t[{\n\t\t\t\"msgContent\":\t\"aGVsbG8=\",\n"
      "\t\t\t\"msgDateCreated\":\t\"d\",\n\t\t\t\"msgId\":\t\"m-1\",\n"
      "\t\t\t\"msgReceiver\":\t\"alice\",\n\t\t\t\"msgSender\":\t\"bob\",\n"
      "\t\t\t\"msgType\":\t1,\n\t\t\t\"mcmEvent\":\t0,\n\t\t\t\"version\":\t1\n\t\t}, {\n"
      "\t\t\t\"msgContent\":\t\"\",\n\t\t\t\"msgDomain\":\t\"{\\\"notice\\\":1}\",\n"
      "\t\t\t\"msgType\":\t9,\n\t\t\t\"mcmEvent\":\t3,\n\t\t\t\"version\":\t2\n\t\t}]\n}";
  EXPECT_TRUE(clientGets("16(" + std::to_string(clientNo) + ",200," + quoted(json) + ")"));
}

TEST_F(ReceivedMessageTest, ASyncAnswerWithOneUndecodableMessageStillReportsTheRest) {
  SyncMsgRespInner answer;
  for (const char* text : {"good one", "broken", "third"}) {
    InstantMessage* message = answer.add_messages();
    message->set_version(static_cast<uint64_t>(answer.messages_size()));
    message->set_msgcontent(text);
  }
  answer.mutable_messages(1)->set_msgcontentlen(50);  // not zlib at all
  const uint32_t clientNo = syncAnswered(&answer);
  ASSERT_TRUE(eventually([] { return !slot(16).empty(); }));
  const std::string call = slot(16)[0];
  EXPECT_EQ(call.rfind("16(" + std::to_string(clientNo) + ",171142,", 0), 0u) << call;
  EXPECT_NE(call.find("Z29vZCBvbmU="), std::string::npos) << "the first message";
  EXPECT_NE(call.find("dGhpcmQ="), std::string::npos) << "the third message";
}

TEST_F(ReceivedMessageTest, SyncAnswersWithoutMessagesOrThatDoNotDecodeCarryNoJson) {
  SyncMsgRespInner empty;
  uint32_t clientNo = syncAnswered(&empty);
  EXPECT_TRUE(clientGets("16(" + std::to_string(clientNo) + ",200,\"\")"));

  clientNo = 0;
  ASSERT_EQ(KRTClient::syncMessage(&clientNo, "4"), 0);
  ASSERT_TRUE(becomesPending(clientNo));
  MsgLiteInner broken = envelopeOf(27, clientNo, nullptr);
  broken.set_payload("\x05garbage");
  receive(broken);
  EXPECT_TRUE(clientGets("16(" + std::to_string(clientNo) + ",171132,\"\")"));

  clientNo = syncAnswered(nullptr, 580005);
  EXPECT_TRUE(clientGets("16(" + std::to_string(clientNo) + ",580005,\"\")"));
}

TEST_F(ReceivedMessageTest, TenReceivedMessagesConfirmTheClientsVersionAheadOfTheQueue) {
  PushMsgNotifyInner notice;
  notice.set_version(41);
  push(18, notice);
  ASSERT_TRUE(clientGets("14(41)"));
  PushMsgInner message;
  message.set_msgcontent("x");
  for (uint64_t version = 1; version <= 9; ++version) {
    message.set_version(version);
    push(19, message);
  }
  ASSERT_TRUE(sendsReach(15, 1));
  ConfirmMsgInner confirm;
  MsgLiteInner envelope;
  ASSERT_TRUE(sentFrame(15, envelope, &confirm));
  EXPECT_EQ(confirm.version(), ClientRecorder::kClientMessageVersion);
  EXPECT_TRUE(clientGot("15(version*)"));
}

TEST_F(ReceivedMessageTest, SendAndPersonInfoAnswersReachTheirSlots) {
  receive(envelopeOf(29, 11, nullptr, 200));
  EXPECT_TRUE(clientGets("12(11,200)"));

  PersonInfoRespInner person;
  person.set_version(5);
  person.set_nickname("Al");
  person.set_sex(1);
  receive(envelopeOf(23, 12, &person));
  EXPECT_TRUE(clientGets("7(12,200,5)"));
  receive(envelopeOf(24, 13, &person));
  EXPECT_TRUE(clientGets(
      "8(13,200,\"{\n\t\"nickname\":\t\"Al\",\n\t\"sex\":\t1,\n\t\"version\":\t5\n}\")"));
  receive(envelopeOf(24, 14, nullptr, 520001));
  EXPECT_TRUE(clientGets("8(14,520001,\"\")"));
}

TEST_F(ReceivedMessageTest, CustomerServiceDataReachesTheMessageOrCommandSlot) {
  MCMDataInner message;
  message.set_event(3);
  message.set_version(8);
  message.set_useraccount("u-1");
  MSGDataInner* data = message.add_msgdata();
  data->set_msgtype(1);
  data->set_msgcontent("hi");
  push(126, message);
  ASSERT_TRUE(eventually([] { return !slot(45).empty(); }));
  EXPECT_EQ(slot(45)[0].rfind("45(8,", 0), 0u);

  MCMDataInner command;
  command.set_event(47);
  command.set_useraccount("u-1");
  push(126, command);
  ASSERT_TRUE(eventually([] { return !slot(46).empty(); }));
  EXPECT_EQ(slot(46)[0].rfind("46(47,", 0), 0u);

  MCMDataInner counts;
  counts.set_event(98);
  counts.set_queuecount(2);
  receive(envelopeOf(126, 15, &counts));
  EXPECT_TRUE(clientGets("44(15,200,\"{\n\t\"queuecount\":\t2\n}\")"));
}

TEST_F(ReceivedMessageTest, TheTraceShowsNoReceivedText) {
  KRTClient::setTraceFlag(true, nullptr, 0, nullptr, nullptr, 0, 0);
  PushMsgInner message = fullMessage();
  message.set_msgcontent("a very private line");
  push(19, message);
  ASSERT_TRUE(eventually([] { return !slot(13).empty(); }));
  const std::string encoded = qvproto::base64Encode("a very private line");
  bool traced = false;
  for (const std::string& call : ClientRecorder::calls()) {
    if (call.rfind("1(", 0) != 0) continue;
    EXPECT_EQ(call.find(encoded), std::string::npos) << call;
    traced |= call.find("\"msgContent\":\t\"******\"") != std::string::npos;
  }
  EXPECT_TRUE(traced) << "the message is traced, its text masked";
}

}  // namespace
