#pragma once

#include "servicecore/source/QVprotobuf/login/UserAuth.pb.h"

#include <cstdint>
#include <functional>
#include <string>

// Fill rules of the login and re-login request (UserAuthInner, envelope type 20).
namespace qvproto {

inline constexpr uint32_t kUserAuthType = 20;

// Authentication types (UserAuthInner::authType).
inline constexpr uint32_t kSignedByCore = 1;
inline constexpr uint32_t kLinkIdRelogin = 2;
inline constexpr uint32_t kPasswordAuth = 3;
inline constexpr uint32_t kSignedByCaller = 4;  // sent as type 1
inline constexpr uint32_t kTokenAuth = 5;

// The network type sent when the core knows none (0): "other".
inline constexpr uint32_t kOtherNetwork = 6;

// The MD5 digest of `text` as 32 upper-case hex digits, or "" when it cannot be made. The core
// hands in its own MD5 helper; this library has none.
using LoginDigest = std::function<std::string(const std::string& text)>;

// What a login hands down, or what the core kept of the last login for a re-login. Texts: null
// counts as empty.
struct UserAuthRequest {
  uint32_t authType = kSignedByCore;
  const char* appId = nullptr;
  const char* userName = nullptr;
  // The app token that type 1 signs with, the password or token of types 3 and 5, or the ready
  // signature of type 4.
  const char* token = nullptr;
  const char* timestamp = nullptr;  // the caller's time stamp of type 4
  uint32_t device = 0;              // 2 phone, 10 tablet
  const char* sdkVersion = nullptr;
  const char* imei = nullptr;
  uint32_t mode = 0;
  uint32_t networkType = 0;  // the current one, also for a re-login; 0 goes out as 6
  // Type 1 is signed over appId, userName, this time and token: the local time as 14 digits
  // ("%04d%02d%02d%02d%02d%02d"), read by the caller when it builds the request.
  const char* signingTime = nullptr;
  LoginDigest digest;
};

// The text that type 1 signs: appId, userName, time and token, with no separator.
std::string loginSigningText(const char* appId, const char* userName, const char* time, const char* token);

// A login. Sets the type (4 goes out as 1), the credential fields of the type (type 1 signed now,
// type 3 and 5 the password, type 4 the caller's signature and its time stamp when given), then
// imei, sdkVersion, appId, device, userName, mode and networkType; other types get only those.
// Returns 0; 171130 when appId, userName, token or imei is empty (nothing is filled); 171133 when
// type 1 has no signing time or digest, or the digest answers "".
int fillLogin(UserAuthInner& record, const UserAuthRequest& request);

// A re-login from what the core kept. Holding a link id (`linkId` given) makes it type 2, as does
// a kept type 2; type 2 carries only the type and the network type, and the caller puts the link
// id into the envelope's token. Otherwise as fillLogin, with two differences: nothing is refused
// for being empty, and type 4 always sends its time stamp, empty or not. Returns 0 or 171133.
int fillRelogin(UserAuthInner& record, const UserAuthRequest& kept, const char* linkId);

}  // namespace qvproto
