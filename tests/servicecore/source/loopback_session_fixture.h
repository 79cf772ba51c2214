#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "servicecore/source/QVprotobuf/login/MsgLite.pb.h"
#include "tests/servicecore/loopback/LoopbackCommService.h"
#include "tests/servicecore/loopback/LoopbackService.h"
#include "tests/servicecore/source/core_fixture.h"

// A core over the TCP transport with the loopback communication service as its connector: the
// accounts kAccount (the client's) and kPeer (one the service speaks for) exist, the network is
// LAN (1 s connect time-out), the core's content cipher is the service's too.
class LoopbackSessionTest : public CoreTest {
 protected:
  static constexpr char kAppId[] = "loopback-app";
  static constexpr char kAccount[] = "alice";
  static constexpr char kToken[] = "alice-token";
  static constexpr char kPeer[] = "bob";
  static constexpr int32_t kLan = 5;

  void SetUp() override;
  void TearDown() override;

  // The client API's login of kAccount (mode 1, signed by the core); its client number.
  uint32_t login(const char* token = kToken);
  // Logged in: the login's 200 has reached the client.
  uint32_t loggedIn();
  // sendTextMessage; expects it queued. Its client number.
  uint32_t send(const std::string& text, const char* receiver = kPeer);

  static bool clientGets(const std::string& call);
  // Waits until a client call starts with `prefix`; false when none did in time.
  static bool clientGetsStartingWith(const std::string& prefix);
  static std::vector<std::string> callsStartingWith(const std::string& prefix);
  // The client slot 2 call as ClientRecorder writes it.
  static std::string connectCall(uint32_t clientNo, int32_t reason, const std::string& json);

  // Waits until the service has received a request of `type` under `clientNo`; its envelope and
  // inner record (when given) decoded. False when none came in time or it does not decode.
  bool arrived(uint32_t type, uint32_t clientNo, google::protobuf::MessageLite* inner = nullptr,
               MsgLiteInner* envelope = nullptr) const;
  // The text a client slot of the shape (clientNo, reason, text) was called with for the request:
  // "(no call)" when none came in time.
  static std::string answerText(int clientSlot, uint32_t clientNo, int32_t reason);
  // A JSON text in the JSON library's compact print, so that tests can spell it on one line
  // (members in their order); "(not JSON)" when it does not parse.
  static std::string compact(const std::string& json);

  // Tables of the core's requests. A request as it leaves the client API: its call, its envelope
  // type, and what its record must hold (checked on the payload the service received).
  struct SentCase {
    const char* name;
    std::function<int(uint32_t*)> call;
    uint32_t type;
    std::function<void(const std::string& payload)> check;
  };
  // A request refused with 171130: no number taken, nothing queued.
  struct RefusedCase {
    const char* name;
    std::function<int(uint32_t*)> call;
  };
  // A request whose answer the service scripts as 200 with `record`: the text its client slot
  // (clientNo, reason, text) gets, compact when JSON, "" for none.
  struct AnswerCase {
    const char* name;
    uint32_t type;
    std::shared_ptr<const google::protobuf::MessageLite> record;
    std::function<int(uint32_t*)> call;
    int slot;
    std::string text;
  };
  void expectSent(const std::vector<SentCase>& cases) const;
  static void expectRefused(const std::vector<RefusedCase>& cases);
  void expectAnswers(const std::vector<AnswerCase>& cases) const;
  // The record of a request's payload (a one-byte length, then the record).
  template <typename Record>
  static Record sentRecord(const std::string& payload) {
    Record record;
    EXPECT_TRUE(record.ParseFromString(payload.substr(1)));
    return record;
  }

  std::unique_ptr<loopback::LoopbackService> service_;
  std::unique_ptr<loopback::LoopbackCommService> comm_;
};
