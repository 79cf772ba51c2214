/*
 * Lays the groups of a settings plist over built-in values and keeps the result as one shared
 * object. current() runs the whole path on first use: find the bundled file, read and parse it,
 * then pass each group to its own override function. Each override function fills a copy of the
 * settings and moves it back only when every member passes, so one bad member discards its group
 * and leaves the others alone. setCurrent() replaces the shared object without any of these
 * checks.
 */
#include "KRTiPhoneSDK/QVDeviceSettings.h"

#include "KRTiPhoneSDK/QVDevice.h"
#include "platform/foundation/format.h"
#include "platform/foundation/files.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/shared.h"

namespace {

using foundation::Value;

constexpr const char* kSettingsFile = "QVDeviceSettings.plist";

// A text member that is absent stays as it is; one of another kind, or empty, spoils the group.
bool readText(const Value& group, const char* key, std::string& into) {
  // Absence counts as success because `into` already holds the value to keep; it is written only
  // after both checks pass.
  const Value& value = foundation::get(group, key);
  if (value.is_null()) return true;
  if (!value.is_string() || value.get<std::string>().empty()) return false;
  into = value.get<std::string>();
  return true;
}

void warnUnusable(const char* group) {
  foundation::log("QVDeviceSettings: the %s overrides are not usable; the built-in values stay", group);
}

void overridePrivateCloud(const Value& group, QVDeviceSettings& settings) {
  if (group.is_null()) return;
  // The copy makes the group all-or-nothing: with a good CompanyId and an empty CompanyPwd, the
  // new id is already in `read` when the check fails, and is dropped with it.
  QVDeviceSettings read = settings;
  if (!group.is_object() || !readText(group, "CompanyId", read.companyId) ||
      !readText(group, "CompanyPwd", read.companyPwd)) {
    return warnUnusable("PrivateCloud");
  }
  settings = std::move(read);
}

// The array must have exactly as many entries as `into`. The first address may already be
// overwritten when the second fails, so pass a copy that can be thrown away.
bool readAddresses(const Value& group, std::array<std::string, 2>& into) {
  const Value& value = foundation::get(group, "Addresses");
  if (value.is_null()) return true;
  if (!value.is_array() || value.size() != into.size()) return false;
  for (std::size_t i = 0; i < into.size(); ++i) {
    if (!value[i].is_string() || value[i].get<std::string>().empty()) return false;
    into[i] = value[i].get<std::string>();
  }
  return true;
}

bool readPort(const Value& group, int32_t& into) {
  const Value& value = foundation::get(group, "Port");
  if (value.is_null()) return true;
  if (!value.is_number_integer()) return false;
  // The range is checked at 64 bits, before narrowing: 4294975386 cast straight to int32_t would
  // come out as 8090 and pass.
  const int64_t port = value.get<int64_t>();
  if (port < 1 || port > 65535) return false;
  into = static_cast<int32_t>(port);
  return true;
}

void overrideService(const Value& group, QVDeviceSettings& settings) {
  if (group.is_null()) return;
  QVDeviceSettings read = settings;
  if (!group.is_object() || !readAddresses(group, read.serviceAddresses) || !readPort(group, read.servicePort) ||
      !readText(group, "FallbackLvsAddress", read.fallbackLvsAddress)) {
    return warnUnusable("Service");
  }
  settings = std::move(read);
}

void overrideDeviceId(const Value& group, QVDeviceSettings& settings) {
  if (group.is_null()) return;
  QVDeviceSettings read = settings;
  if (!group.is_object() || !readText(group, "Service", read.deviceIdService) ||
      !readText(group, "Account", read.deviceIdAccount)) {
    return warnUnusable("DeviceId");
  }
  settings = std::move(read);
}

bool isPasswordKey(const std::string& key) {
  if (key.size() != 32) return false;
  for (const char c : key) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

void overrideMeeting(const Value& group, QVDeviceSettings& settings) {
  if (group.is_null()) return;
  QVDeviceSettings read = settings;
  // The key is checked after the read, so without a PasswordKey the built-in one is tested; it too
  // must have the 32-character form, or the group is reported as unusable.
  if (!group.is_object() || !readText(group, "PasswordKey", read.meetingPasswordKey) ||
      !isPasswordKey(read.meetingPasswordKey)) {
    return warnUnusable("Meeting");
  }
  settings = std::move(read);
}

// No path, an unreadable file and a failed parse all end in a null Value, with no log line from
// here.
Value bundleOverrides() {
  const std::string path = QVDevice::getResourceBundlePath(kSettingsFile);
  const auto bytes = path.empty() ? std::nullopt : foundation::files::read(path);
  auto read = bytes ? foundation::plist::read(*bytes) : std::nullopt;
  return read ? std::move(*read) : Value();
}

}  // namespace

// A deployment puts its own account and hosts into the SDK bundle's QVDeviceSettings.plist.
QVDeviceSettings QVDeviceSettings::defaults() {
  QVDeviceSettings settings;
  settings.companyId = "marisovela";
  settings.companyPwd = "kvm480";
  settings.serviceAddresses = {"127.0.0.1", "127.0.0.1"};
  settings.servicePort = 8090;
  settings.fallbackLvsAddress = "127.0.0.1:8888";
  settings.deviceIdService = "halvorin_sdk";
  settings.deviceIdAccount = "UUID_QVDEVICE";
  settings.meetingPasswordKey = "6A9D327CADDD0BBE3088334970BB0C69";
  return settings;
}

// Starts from defaults(), not from the settings in force, so nothing given to setCurrent() carries
// over. The groups write separate members, so their order does not matter.
QVDeviceSettings QVDeviceSettings::overriddenBy(const Value& overrides) {
  QVDeviceSettings settings = defaults();
  overridePrivateCloud(foundation::get(overrides, "PrivateCloud"), settings);
  overrideService(foundation::get(overrides, "Service"), settings);
  overrideDeviceId(foundation::get(overrides, "DeviceId"), settings);
  overrideMeeting(foundation::get(overrides, "Meeting"), settings);
  return settings;
}

std::shared_ptr<const QVDeviceSettings> QVDeviceSettings::current() {
  return foundation::Shared<QVDeviceSettings>::instance(
      [] { return std::make_shared<QVDeviceSettings>(overriddenBy(bundleOverrides())); });
}

// Pointers handed out earlier by current() still refer to the old settings; call current() again
// to see the new ones.
void QVDeviceSettings::setCurrent(QVDeviceSettings settings) {
  foundation::Shared<QVDeviceSettings>::reset(std::make_shared<QVDeviceSettings>(std::move(settings)));
}
