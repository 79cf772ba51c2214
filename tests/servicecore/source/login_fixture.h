#pragma once

#include <cstdint>
#include <string>

#include "servicecore/source/QVprotobuf/login/MsgLite.pb.h"
#include "servicecore/source/QVprotobuf/login/UserAuthResp.pb.h"
#include "tests/servicecore/source/service_manage_fixture.h"

namespace google::protobuf {
class MessageLite;
}

// A started core on the fake transport with a client that logs in: what the core sends is read
// back from the transport's frames, what the service answers is handed to the transport's read
// entry.
class LoginTest : public ServiceManageTest {
 protected:
  static constexpr char kAccount[] = "alice";
  static constexpr char kToken[] = "alice-token";
  static constexpr char kAppId[] = "app-1";
  static constexpr char kImei[] = "imei-1";
  static constexpr char kLinkId[] = "link-7";
  static constexpr int32_t kPhone = 2;

  // The client API's login of kAccount; expects it accepted. Its client number.
  uint32_t login(uint32_t mode = 1, int32_t authType = 1, const char* timestamp = nullptr);
  // Answers a login with 200 and `record` (null: no payload) and waits until the client has
  // the result.
  void answerLogin(uint32_t clientNo, const UserAuthRespInner* record);
  // Logged in, holding kLinkId as the relogin token (mode 2 from then on).
  uint32_t loggedIn();

  // The newest frame of `type` the transport took within the wait, decoded, with its inner
  // record (when given): false when none came or it does not decode.
  bool sentFrame(uint32_t type, MsgLiteInner& envelope,
                 google::protobuf::MessageLite* inner = nullptr);
  std::size_t sentCount(uint32_t type);
  // Waits until the transport has taken `count` frames of `type`.
  bool sendsReach(uint32_t type, std::size_t count);

  // An answer (clientNo given) or push (clientNo 0) with code 200 and `inner` as payload.
  static MsgLiteInner envelopeOf(uint32_t type, uint32_t clientNo,
                                 const google::protobuf::MessageLite* inner, uint32_t code = 200);
  // The client slot 2 call as ClientRecorder writes it.
  static std::string connectCall(uint32_t clientNo, int32_t reason, const std::string& json);
};
