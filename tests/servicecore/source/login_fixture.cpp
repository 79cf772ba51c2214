#include "tests/servicecore/source/login_fixture.h"

#include "servicecore/source/KRTClient.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"

uint32_t LoginTest::login(uint32_t mode, int32_t authType, const char* timestamp) {
  uint32_t clientNo = 0;
  EXPECT_EQ(KRTClient::login(&clientNo, kAccount, kToken, kAppId, kPhone, kImei, 3,
                             static_cast<int32_t>(mode), authType, timestamp),
            0);
  return clientNo;
}

void LoginTest::answerLogin(uint32_t clientNo, const UserAuthRespInner* record) {
  // An answer that overtook its request would leave the request pending for good.
  ASSERT_TRUE(becomesPending(clientNo));
  receive(envelopeOf(20, clientNo, record));
  const std::string prefix = "2(" + std::to_string(clientNo) + ",200,";
  ASSERT_TRUE(eventually([&] {
    for (const std::string& call : ClientRecorder::calls()) {
      if (call.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }));
}

uint32_t LoginTest::loggedIn() {
  const uint32_t clientNo = login();
  UserAuthRespInner answer;
  answer.set_linkid(kLinkId);
  answerLogin(clientNo, &answer);
  return clientNo;
}

bool LoginTest::sentFrame(uint32_t type, MsgLiteInner& envelope,
                          google::protobuf::MessageLite* inner) {
  std::string frame;
  const bool found = eventually([&] {
    for (const FakeTransport::Sent& sent : transport_.sent()) {
      if (sent.type == type) frame = sent.frame;
    }
    return !frame.empty();
  });
  if (!found) return false;
  envelope.Clear();
  if (ProtoFrameBuffer::decodeMessage(&envelope, frame.data(),
                                      static_cast<int32_t>(frame.size())) != 0) {
    return false;
  }
  return !inner || qvproto::decodePayload(*inner, envelope.payload(), 0) == 0;
}

std::size_t LoginTest::sentCount(uint32_t type) {
  std::size_t count = 0;
  for (const FakeTransport::Sent& sent : transport_.sent()) count += sent.type == type;
  return count;
}

bool LoginTest::sendsReach(uint32_t type, std::size_t count) {
  return eventually([&] { return sentCount(type) >= count; });
}

MsgLiteInner LoginTest::envelopeOf(uint32_t type, uint32_t clientNo,
                                   const google::protobuf::MessageLite* inner, uint32_t code) {
  MsgLiteInner envelope;
  envelope.set_type(type);
  if (clientNo != 0) envelope.set_clientno(clientNo);
  envelope.set_errorcode(code);
  if (inner) qvproto::writeFrame(*inner, *envelope.mutable_payload());
  return envelope;
}

std::string LoginTest::connectCall(uint32_t clientNo, int32_t reason, const std::string& json) {
  return "2(" + std::to_string(clientNo) + "," + std::to_string(reason) + ",\"" + json + "\")";
}
