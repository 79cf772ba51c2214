#include "servicecore/source/QVprotobuf/login/SessionRequests.h"

#include "servicecore/source/QVprotobuf/login/TextArgument.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"

#include <cstring>

namespace qvproto {

void fillLogout(LogoutInner& record, const char* storedImei) {
  const size_t length = storedImei == nullptr ? 0 : strnlen(storedImei, kStoredImeiMaxLength);
  record.set_imei(storedImei == nullptr ? "" : storedImei, length);
}

int fillAppleDeviceToken(AppleDeviceTokenInner& record, const char* deviceToken) {
  if (!given(deviceToken)) {
    return kArgumentMissing;
  }
  record.set_devicetoken(deviceToken);
  return 0;
}

}  // namespace qvproto
