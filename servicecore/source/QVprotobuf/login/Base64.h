#pragma once

#include <string>
#include <string_view>

namespace qvproto {

// RFC 4648 Base64, standard alphabet, "=" padding, no line breaks. Binary fields (message
// content, JSON payloads, user data) travel inside callback JSON in this form.
std::string base64Encode(std::string_view bytes);

}  // namespace qvproto
