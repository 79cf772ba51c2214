#include "servicecore/source/QVprotobuf/login/UserAuthRequest.h"

#include "servicecore/source/QVprotobuf/login/TextArgument.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"

namespace qvproto {
namespace {

enum class Sending { kLogin, kRelogin };

uint32_t wireNetworkType(uint32_t networkType) {
  return networkType == 0 ? kOtherNetwork : networkType;
}

// Type 1: the signing time and the signature over it. False when either cannot be made.
bool sign(UserAuthInner& record, const UserAuthRequest& request) {
  if (!given(request.appId) || !given(request.userName) || !given(request.token) ||
      !given(request.signingTime) || !request.digest) {
    return false;
  }
  std::string signature =
      request.digest(loginSigningText(request.appId, request.userName, request.signingTime, request.token));
  if (signature.empty()) {
    return false;
  }
  record.set_timestamp(request.signingTime);
  record.set_sig(std::move(signature));
  return true;
}

int fillCredentials(UserAuthInner& record, const UserAuthRequest& request, Sending sending) {
  uint32_t authType = request.authType;
  switch (authType) {
    case kSignedByCore:
      if (!sign(record, request)) {
        return kSignatureNotMade;
      }
      break;
    case kPasswordAuth:
    case kTokenAuth:
      record.set_password(orEmpty(request.token));
      break;
    case kSignedByCaller:
      // A login leaves out a time stamp it was not given; a re-login sends what it kept, even "".
      if (sending == Sending::kRelogin || given(request.timestamp)) {
        record.set_timestamp(orEmpty(request.timestamp));
      }
      record.set_sig(orEmpty(request.token));
      authType = kSignedByCore;  // the service knows a caller's signature as type 1
      break;
    default:
      break;
  }
  record.set_authtype(authType);
  record.set_imei(orEmpty(request.imei));
  record.set_sdkversion(orEmpty(request.sdkVersion));
  record.set_appid(orEmpty(request.appId));
  record.set_device(request.device);
  record.set_username(orEmpty(request.userName));
  record.set_mode(request.mode);
  record.set_networktype(wireNetworkType(request.networkType));
  return 0;
}

}  // namespace

std::string loginSigningText(const char* appId, const char* userName, const char* time, const char* token) {
  std::string signing;
  signing.reserve(128);
  signing.append(orEmpty(appId)).append(orEmpty(userName)).append(orEmpty(time)).append(orEmpty(token));
  return signing;
}

int fillLogin(UserAuthInner& record, const UserAuthRequest& request) {
  if (!given(request.appId) || !given(request.userName) || !given(request.token) || !given(request.imei)) {
    return kArgumentMissing;
  }
  return fillCredentials(record, request, Sending::kLogin);
}

int fillRelogin(UserAuthInner& record, const UserAuthRequest& kept, const char* linkId) {
  if (given(linkId) || kept.authType == kLinkIdRelogin) {
    record.set_authtype(kLinkIdRelogin);
    record.set_networktype(wireNetworkType(kept.networkType));
    return 0;
  }
  return fillCredentials(record, kept, Sending::kRelogin);
}

}  // namespace qvproto
