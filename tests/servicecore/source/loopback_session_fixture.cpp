#include "tests/servicecore/source/loopback_session_fixture.h"

#include <cjson/cJSON.h>

#include "servicecore/source/KRTClient.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/QVTransport.h"
#include "servicecore/source/servicecore_globals.h"
#include "tests/servicecore/fakes/core_decipher.h"

void LoopbackSessionTest::SetUp() {
  CoreTest::SetUp();
  service_ = loopback::LoopbackService::start();
  ASSERT_TRUE(service_);
  loopback::LoopbackCommService::Options options;
  options.appId = kAppId;
  options.decipher = decipherAsCore;
  comm_ = std::make_unique<loopback::LoopbackCommService>(*service_, options);
  comm_->addAccount(kAccount, kToken);
  comm_->addAccount(kPeer, "bob-token");

  qvcore_set_transport(nullptr);  // the TCP transport
  initializeCore();
  ASSERT_EQ(KRTClient::setServiceAddr("test", service_->host(), service_->port(), "127.0.0.1", 1),
            0);
  KRTClient::setNetworkType(kLan, 0, "127.0.0.1", "lo", false);
}

void LoopbackSessionTest::TearDown() {
  CoreTest::TearDown();
  // The service's handlers use the messaging side: the service stops first.
  service_->close();
  comm_.reset();
  service_.reset();
}

uint32_t LoopbackSessionTest::login(const char* token) {
  uint32_t clientNo = 0;
  EXPECT_EQ(KRTClient::login(&clientNo, kAccount, token, kAppId, 2, "imei-1", kLan, 1, 1, nullptr),
            0);
  return clientNo;
}

uint32_t LoopbackSessionTest::loggedIn() {
  const uint32_t clientNo = login();
  EXPECT_TRUE(clientGetsStartingWith("2(" + std::to_string(clientNo) + ",200,"));
  return clientNo;
}

uint32_t LoopbackSessionTest::send(const std::string& text, const char* receiver) {
  uint32_t clientNo = 0;
  EXPECT_EQ(KRTClient::sendTextMessage(&clientNo, 1, receiver, text.c_str(), nullptr), 0);
  return clientNo;
}

bool LoopbackSessionTest::clientGets(const std::string& call) {
  return eventually([&] {
    for (const std::string& recorded : ClientRecorder::calls()) {
      if (recorded == call) return true;
    }
    return false;
  });
}

bool LoopbackSessionTest::clientGetsStartingWith(const std::string& prefix) {
  return eventually([&] { return !callsStartingWith(prefix).empty(); });
}

std::vector<std::string> LoopbackSessionTest::callsStartingWith(const std::string& prefix) {
  std::vector<std::string> found;
  for (std::string& call : ClientRecorder::calls()) {
    if (call.rfind(prefix, 0) == 0) found.push_back(std::move(call));
  }
  return found;
}

std::string LoopbackSessionTest::connectCall(uint32_t clientNo, int32_t reason,
                                             const std::string& json) {
  return "2(" + std::to_string(clientNo) + "," + std::to_string(reason) + ",\"" + json + "\")";
}

bool LoopbackSessionTest::arrived(uint32_t type, uint32_t clientNo,
                                  google::protobuf::MessageLite* inner,
                                  MsgLiteInner* envelope) const {
  MsgLiteInner found;
  const bool came = eventually([&] {
    for (const loopback::ReceivedFrame& frame : service_->frames()) {
      if (!frame.decoded || frame.envelope.type() != type) continue;
      if (frame.envelope.clientno() != clientNo) continue;
      found = frame.envelope;
      return true;
    }
    return false;
  });
  if (!came) return false;
  if (envelope) *envelope = found;
  if (!inner) return true;
  const std::string& payload = found.payload();
  return ProtoFrameBuffer::decodeMessage(inner, payload.data(),
                                         static_cast<int32_t>(payload.size())) == 0;
}

std::string LoopbackSessionTest::answerText(int clientSlot, uint32_t clientNo, int32_t reason) {
  const std::string prefix = std::to_string(clientSlot) + "(" + std::to_string(clientNo) + "," +
                             std::to_string(reason) + ",\"";
  if (!clientGetsStartingWith(prefix)) return "(no call)";
  const std::string call = callsStartingWith(prefix).front();
  return call.substr(prefix.size(), call.size() - prefix.size() - 2);
}

std::string LoopbackSessionTest::compact(const std::string& json) {
  cJSON* parsed = cJSON_Parse(json.c_str());
  if (!parsed) return "(not JSON)";
  char* printed = cJSON_PrintUnformatted(parsed);
  std::string text = printed ? printed : "";
  cJSON_free(printed);
  cJSON_Delete(parsed);
  return text;
}

void LoopbackSessionTest::expectSent(const std::vector<SentCase>& cases) const {
  for (const SentCase& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t clientNo = 0;
    ASSERT_EQ(c.call(&clientNo), 0);
    EXPECT_NE(clientNo, 0u);
    MsgLiteInner envelope;
    ASSERT_TRUE(arrived(c.type, clientNo, nullptr, &envelope));
    c.check(envelope.payload());
  }
}

void LoopbackSessionTest::expectRefused(const std::vector<RefusedCase>& cases) {
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t clientNo = 0;
    EXPECT_EQ(c.call(&clientNo), 171130);
    EXPECT_EQ(clientNo, 0u) << "no number taken";
  }
  EXPECT_EQ(KRTClient::core()->m_serviceManage->GetReqQueueSize(), 0u);
}

void LoopbackSessionTest::expectAnswers(const std::vector<AnswerCase>& cases) const {
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    service_->answer(c.type, 200, c.record);
    uint32_t clientNo = 0;
    ASSERT_EQ(c.call(&clientNo), 0);
    const std::string text = answerText(c.slot, clientNo, 200);
    const bool isJson = !c.text.empty() && c.text[0] == '{';
    EXPECT_EQ(isJson ? compact(text) : text, c.text);
  }
}
