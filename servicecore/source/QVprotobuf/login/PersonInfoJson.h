#pragma once

#include "servicecore/source/QVprotobuf/login/GetUserStateResp.pb.h"
#include "servicecore/source/QVprotobuf/login/PersonInfoResp.pb.h"

#include <optional>
#include <string>
#include <string_view>

// Callback JSON of the person-info answer (type 24) and the user-state answer (type 71). The
// answer to setting person info (type 23) carries only PersonInfoRespInner::version, 0 when absent.
namespace qvproto {

// Keys in order, each only when present: nickname, birth, sign, sex, version. A record without
// fields gives an object without keys.
std::string personInfoJson(const PersonInfoRespInner& record);

// {"users":[...]}, one object per entry in order with useracc, network, state, device, each only
// when present; an answer without entries gives an empty array.
std::string userStatesJson(const GetMultiUserStateRespInner& record);

// The user-state answer from the envelope's payload: the list form, or else one entry alone,
// which the service may also send. Nothing when neither decodes (reason 171132; else 200).
std::optional<std::string> decodeUserStatesJson(std::string_view payload);

}  // namespace qvproto
