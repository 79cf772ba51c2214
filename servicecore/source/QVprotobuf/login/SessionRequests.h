#pragma once

#include "servicecore/source/QVprotobuf/login/AppleDeviceToken.pb.h"
#include "servicecore/source/QVprotobuf/login/Logout.pb.h"

#include <cstddef>
#include <cstdint>

// Fill rules of the logout and device-token requests. Text arguments: null means not given.
namespace qvproto {

inline constexpr uint32_t kDeviceTokenType = 16;
inline constexpr uint32_t kLogoutType = 21;

// The core keeps the device identifier of the last saved login in a 20-byte field.
inline constexpr size_t kStoredImeiMaxLength = 19;

// Always sets `imei`, empty before any saved login, and at most its first 19 bytes.
void fillLogout(LogoutInner& record, const char* storedImei);

// The push device token in hexadecimal. Returns 0, or 171130 for a missing or empty token.
int fillAppleDeviceToken(AppleDeviceTokenInner& record, const char* deviceToken);

}  // namespace qvproto
