#pragma once

#include <cstdint>

namespace qvproto {

// Values of the records' kind fields that several record families read.
inline constexpr uint32_t kTextMessage = 1;    // msgType of a plain text message
inline constexpr uint32_t kAgentMessage = 53;  // customer-service event: from the agent to the user

}  // namespace qvproto
