#pragma once

#include "servicecore/source/QVprotobuf/login/UserAuthResp.pb.h"

#include <cstdint>
#include <optional>
#include <string>

// Callback JSON of the login answer (type 20) and of the kick-off notice (push type 6), both a
// UserAuthRespInner. The policies inside the answer are read with SpeedTest.h (speed test),
// MaintenanceOrders.h (trace), ServerAddress.h (transfer) and configParams().confirmCount().
namespace qvproto {

inline constexpr uint32_t kKickoffType = 6;

// Auth states handed on.
inline constexpr uint32_t kRedirectState = 2;  // a transfer policy without a token reset
inline constexpr uint32_t kReloginState = 3;   // a transfer policy whose resetToken is 1

struct LoginAnswer {
  // `authState`, 0 when absent, except that a transfer policy makes it 3 (resetToken 1) or 2;
  // the JSON still shows the record's own value.
  uint32_t authState = 0;
  // Keys in order, each only when present: authState, kickoffText, connectorId, version,
  // collect, apple, pversion, softVersion, updateMode, updatedesc, historyver, offlinecall, linkid.
  std::string json;
  // The same text with `linkIdForTrace` in place of the link id: the one the core may trace.
  std::string traceJson;
};

// `linkIdForTrace` is what the trace shows for the link id, the core's mask of it.
LoginAnswer userAuthRespJson(const UserAuthRespInner& record, const char* linkIdForTrace);

struct KickoffNotice {
  uint32_t authState = 0;            // 0 when absent
  std::optional<std::string> json;   // authState, kickoffText; nothing without authState
};

KickoffNotice kickoffJson(const UserAuthRespInner& record);

}  // namespace qvproto
