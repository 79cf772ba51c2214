#include "platform/net/interfaces.h"

#include <mutex>

#include "platform/foundation/shared.h"

namespace net {
namespace {

constexpr const char* kWiFiInterface = "en0";

// The stand-in's interface table; dropped with the shared instances.
struct InterfaceTable {
  std::mutex mutex;
  std::vector<InterfaceAddress> addresses{{"lo0", true, true, "127.0.0.1"},
                                          {kWiFiInterface, true, true, "127.0.0.1"}};
  std::optional<std::string> ssid = "velqo-wifi";
};

InterfaceTable& table() { return *foundation::Shared<InterfaceTable>::instance(); }

}  // namespace

std::vector<InterfaceAddress> Interfaces::addresses() {
  auto& shared = table();
  std::lock_guard lock(shared.mutex);
  return shared.addresses;
}

std::vector<std::string> Interfaces::supportedWiFiInterfaces() { return {kWiFiInterface}; }

foundation::Value Interfaces::currentNetworkInfo(std::string_view interfaceName) {
  auto& shared = table();
  std::lock_guard lock(shared.mutex);
  if (interfaceName != kWiFiInterface || !shared.ssid) return nullptr;
  return foundation::Value{{"SSID", *shared.ssid}};
}

void Interfaces::setAddressesForTest(std::vector<InterfaceAddress> addresses) {
  auto& shared = table();
  std::lock_guard lock(shared.mutex);
  shared.addresses = std::move(addresses);
}

void Interfaces::setWiFiNetworkForTest(std::optional<std::string> ssid) {
  auto& shared = table();
  std::lock_guard lock(shared.mutex);
  shared.ssid = std::move(ssid);
}

}  // namespace net
