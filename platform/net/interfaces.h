#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/value.h"

namespace net {

// One address of a network interface, as the system's interface list gives it.
struct InterfaceAddress {
  std::string name;  // "lo0", "en0" (Wi-Fi), "pdp_ip0" (cellular)
  bool up = true;
  bool ipv4 = true;
  std::string address;  // dotted for IPv4

  bool operator==(const InterfaceAddress&) const = default;
};

// The device's network interfaces and the Wi-Fi network it has joined. The stand-in's list is
// a table that tests set; until then: "lo0" and "en0" up with 127.0.0.1, and the Wi-Fi network
// "velqo-wifi" joined on "en0". Thread-safe.
class Interfaces {
 public:
  // Every address of every interface, in the system's order.
  static std::vector<InterfaceAddress> addresses();
  // The interfaces that can join Wi-Fi networks, in order.
  static std::vector<std::string> supportedWiFiInterfaces();
  // The joined Wi-Fi network of an interface, {"SSID": name}; null when it has joined none.
  static foundation::Value currentNetworkInfo(std::string_view interfaceName);

  // Test side.
  static void setAddressesForTest(std::vector<InterfaceAddress> addresses);
  // The network joined on "en0"; nothing leaves every interface without one.
  static void setWiFiNetworkForTest(std::optional<std::string> ssid);
};

}  // namespace net
