#include "tests/servicecore/source/service_manage_fixture.h"

#include <algorithm>

#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/servicecore.h"

void ServiceManageTest::SetUp() {
  CoreTest::SetUp();
  initializeCore();
}

QVserviceManage& ServiceManageTest::manager() { return *qvcore_service_manage(); }

uint32_t ServiceManageTest::request(uint32_t type, uint32_t clientNo) {
  EXPECT_EQ(manager().PutMsgLiteRequest(&clientNo, type, nullptr), 0);
  return clientNo;
}

uint32_t ServiceManageTest::callRequest(const std::string& callId) {
  const uint32_t clientNo = manager().GetNextClientNo();
  MsgLiteInner envelope;
  envelope.set_type(127);
  envelope.set_clientno(clientNo);
  envelope.set_payload("call event");
  ProtoFrameBuffer frame;
  EXPECT_EQ(frame.encodeMessage(&envelope), 0);
  QVserviceManage::ServiceMessage record;
  record.clientNo = clientNo;
  record.type = 127;
  record.callId = callId;
  record.SetData(frame.data(), static_cast<std::size_t>(frame.length()));
  manager().PutReqMessage(record);
  return clientNo;
}

bool ServiceManageTest::isPending(uint32_t clientNo) {
  uint32_t type = 0;
  return manager().GetPendingRequestType(clientNo, type) == 0;
}

bool ServiceManageTest::becomesPending(uint32_t clientNo) {
  // The entry is made just before the frame goes to the transport: a test that then looks at
  // what was sent must not race the send.
  const auto taken = [&] {
    const std::vector<FakeTransport::Sent> sent = transport_.sent();
    return std::any_of(sent.begin(), sent.end(),
                       [&](const FakeTransport::Sent& frame) { return frame.clientNo == clientNo; });
  };
  return eventually([&] { return isPending(clientNo) && taken(); });
}

bool ServiceManageTest::advanceUntil(double seconds, const std::function<bool()>& seen, double beyond) {
  clock_->advance(seconds);
  double moved = 0;
  int polls = 0;
  return eventually([&] {
    if (seen()) return true;
    // A step every tenth poll gives a slow thread time to take the previous one.
    if (++polls % 10 == 0 && moved + 1 <= beyond) {
      clock_->advance(1);
      moved += 1;
    }
    return false;
  });
}

void ServiceManageTest::receive(const MsgLiteInner& envelope) {
  ProtoFrameBuffer frame;
  ASSERT_EQ(frame.encodeMessage(&envelope), 0);
  transport_.ops.readMessage(frame.data(), frame.length(), "10.0.0.1", 8085);
}

void ServiceManageTest::answer(uint32_t type, uint32_t clientNo, uint32_t code) {
  MsgLiteInner envelope;
  envelope.set_type(type);
  envelope.set_clientno(clientNo);
  envelope.set_errorcode(code);
  receive(envelope);
}

void ServiceManageTest::push(uint32_t type, uint32_t code) {
  MsgLiteInner envelope;
  envelope.set_type(type);
  envelope.set_errorcode(code);
  receive(envelope);
}

bool ServiceManageTest::clientGets(const std::string& call) {
  return eventually([&] { return clientGot(call); });
}

bool ServiceManageTest::requestThreadPassed() {
  const uint32_t marker = request(kDeleteRead);
  return clientGets("25(" + std::to_string(marker) + ",171139)");
}

std::size_t ServiceManageTest::sentOfType(uint32_t type) {
  std::size_t count = 0;
  for (const auto& frame : transport_.sent()) count += frame.type == type ? 1 : 0;
  return count;
}

void ServiceManageTest::settle() {
  const uint32_t marker = ++nextMarker_;
  answer(kOfflineCall, marker, 200);
  ASSERT_TRUE(clientGets("47(" + std::to_string(marker) + ",200)"));
}

bool ServiceManageTest::clientGot(const std::string& call) {
  const std::vector<std::string> calls = ClientRecorder::calls();
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

std::vector<std::string> ServiceManageTest::results() {
  std::vector<std::string> calls;
  for (std::string& call : ClientRecorder::calls()) {
    if (call.rfind("1(", 0) != 0 && call.rfind("47(900", 0) != 0) calls.push_back(std::move(call));
  }
  return calls;
}
