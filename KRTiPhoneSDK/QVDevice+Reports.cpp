// What the facade tells the server about the device: its id in the secure store, the push
// token, and the device description.

#include <sys/utsname.h>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVDeviceSettings.h"
#include "platform/foundation/format.h"
#include "platform/foundation/text.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/uuid.h"
#include "platform/services/keychain.h"
#include "platform/services/push.h"
#include "platform/ui/device.h"
#include "servicecore/source/KRTClient.h"

namespace {

// A UUID's text has 36 characters, 32 without its four dashes; the first 15 of those are kept.
constexpr std::size_t kDeviceIdLength = 15;
// The token last reported for a user.
constexpr const char* kReportedTokenKeyFormat = "%@-devicetoken";

}  // namespace

// Gives the hardware's model identifier, not the system version, or an empty string when uname
// fails.
std::string QVDevice::getDeviceVersion() {
  utsname system{};
  if (::uname(&system) != 0) return {};
  return system.machine;
}

std::string QVDevice::getUUID() {
  const auto settings = QVDeviceSettings::current();
  const auto stored = services::Keychain::read(settings->deviceIdService, settings->deviceIdAccount);
  // An empty stored value counts as none. A fresh id is stored as it is made, so later calls
  // return the same one.
  if (stored && !stored->empty()) return *stored;
  return uuid();
}

// Makes a new id on each call and replaces the stored one; callers that want the lasting id use
// getUUID.
std::string QVDevice::uuid() {
  std::string deviceId = foundation::text::replaceAll(foundation::uuid::make(), "-", "");
  deviceId.resize(kDeviceIdLength);
  storeUUID(deviceId);
  return deviceId;
}

// An empty id deletes the entry. Otherwise the item is added first, and only a duplicate leads to
// an update, because the keychain does not overwrite an existing item on add.
void QVDevice::storeUUID(const std::string& deviceId) {
  const auto settings = QVDeviceSettings::current();
  const std::string& service = settings->deviceIdService;
  const std::string& account = settings->deviceIdAccount;
  if (deviceId.empty()) {
    services::Keychain::remove(service, account);
    return;
  }
  if (services::Keychain::add(service, account, deviceId) == services::KeychainStatus::Duplicate) {
    services::Keychain::update(service, account, deviceId);
  }
}

// The token is a device secret: it goes to user defaults and the server, never to the log.
void QVDevice::applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application*,
                                                                           const std::string& deviceToken) {
  // An empty token leaves the one saved earlier in place.
  if (deviceToken.empty()) return;
  auto& defaults = foundation::UserDefaults::standard();
  defaults.set(kApplicationDeviceTokenKey, services::deviceTokenText(deviceToken));
  defaults.synchronize();
}

void QVDevice::applicationDidFailToRegisterForRemoteNotificationsWithError(ui::Application*, const std::string&) {}

void QVDevice::reportDeviceToken(const foundation::Value& apple) {
  auto& defaults = foundation::UserDefaults::standard();
  const std::string token = defaults.stringFor(kApplicationDeviceTokenKey);
  // The key carries the user name, so a second account on the same device has its own entry: user
  // "anna" gives "anna-devicetoken".
  const std::string reportedKey = foundation::format(kReportedTokenKeyFormat, username());
  if (token.empty()) return;
  // A value of 1 or more in apple forces the report. With 0, a token equal to the one noted for
  // this user is skipped, while a changed token still goes out.
  if (foundation::intValue(apple) < 1 && token == defaults.stringFor(reportedKey)) return;
  uint32_t clientNo = 0;
  KRTClient::reportDeviceToken(&clientNo, token.c_str());
  defaults.set(reportedKey, token);
  defaults.synchronize();
}

// No MAC address, IMSI, phone number or position goes with the description.
void QVDevice::reportDeviceDetailInfo() {
  const auto& device = ui::Device::current();
  // Three parts joined by semicolons: system name, system version, model. If uname fails the last
  // part is empty and the text ends in a semicolon.
  const std::string description =
      foundation::format("%@;%@;%@", device.systemName(), device.systemVersion(), getDeviceVersion());
  // Unlike reportDeviceToken, this does not stop at an empty token; the description goes out
  // either way.
  const std::string token = foundation::UserDefaults::standard().stringFor(kApplicationDeviceTokenKey);
  uint32_t clientNo = 0;
  KRTClient::uploadUserDeviceDetail(&clientNo, companyId_.c_str(), companyPwd_.c_str(), description.c_str(), "",
                                    "", "", token.c_str(), -1, -1);
}
