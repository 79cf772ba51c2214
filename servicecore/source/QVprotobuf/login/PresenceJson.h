#pragma once

#include "servicecore/source/QVprotobuf/login/MultiDeviceNotify.pb.h"
#include "servicecore/source/QVprotobuf/login/PublishPresenceResp.pb.h"

#include <cstdint>
#include <optional>
#include <string>

// Callback JSON of the user's online devices (push and answer of type 11; the query itself is an
// envelope without payload) and of other accounts' presence (push of type 17). Both give nothing,
// not an empty array, when the record has no entries.
namespace qvproto {

inline constexpr uint32_t kMultiDeviceType = 11;
inline constexpr uint32_t kPresenceType = 17;

// {"devices":[...]}, one object per entry in order with deviceType, then state (a text), each
// only when present.
std::optional<std::string> multiDeviceJson(const MultiDeviceNotifyInner& record);

// {"friends":[...]}, one object per entry in order with useracc, nickName, type, subType,
// network, timestamp, userdata, each only when present.
std::optional<std::string> presenceJson(const PublishPresenceRespInner& record);

}  // namespace qvproto
