#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/value.h"

// The client's built-in values, in one place: the private-cloud account of the file server,
// the fixed service addresses and the secure-store item of the device id. The defaults are in
// QVDeviceSettings.cpp; "QVDeviceSettings.plist" in the SDK resource bundle overrides them
// group by group (a group that is not usable keeps its defaults; the log names the group, never
// a value), and tests may replace them whole. Thread-safe: readers hold their own reference.
//
// QVDeviceSettings.plist:
//   PrivateCloud  dict: CompanyId, CompanyPwd (non-empty strings)
//   Service       dict: Addresses (array of two non-empty host strings), Port (integer 1-65535),
//                 FallbackLvsAddress (string "host:port")
//   DeviceId      dict: Service, Account (non-empty strings)
//   Meeting       dict: PasswordKey (32 upper-case hexadecimal characters)
struct QVDeviceSettings {
  // The file server's account until the app sets its own.
  std::string companyId;
  std::string companyPwd;
  // The access servers one of which goes with a fixed service address, and their port.
  std::array<std::string, 2> serviceAddresses;
  int32_t servicePort = 0;
  // Where relative media addresses point while the core has chosen no access server.
  std::string fallbackLvsAddress;
  // The secure-store item of the device id.
  std::string deviceIdService;
  std::string deviceIdAccount;
  // The key under which meeting passwords are enciphered, for creating and joining alike.
  std::string meetingPasswordKey;

  static QVDeviceSettings defaults();
  static QVDeviceSettings overriddenBy(const foundation::Value& overrides);

  // The settings in force: the defaults with the SDK bundle's overrides, made on first use and
  // kept until replaced or until resetShared().
  static std::shared_ptr<const QVDeviceSettings> current();
  static void setCurrent(QVDeviceSettings settings);
};
