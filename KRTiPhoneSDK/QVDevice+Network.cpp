// The network the phone is on, as the core needs it (it tunes its time-outs, keep-alive and
// reconnection to the type), and the phone's own calls.

#include <map>
#include <string_view>

#include "KRTiPhoneSDK/QVDevice.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/net/interfaces.h"
#include "platform/net/reachability.h"
#include "platform/net/telephony.h"
#include "servicecore/source/KRTClient.h"

namespace {

// A cellular change is read once after this, then again after the re-read delay, and only the
// last reading is reported: the radio type settles after the route does.
constexpr double kCellularFirstReading = 1.0;
// Added to the first delay for each further reading: with two readings, the reported type is read
// about 1.0 + 0.2 = 1.2 seconds after the change.
constexpr double kCellularReread = 0.2;
// Counts the first reading too, so raising it to 3 would report about 0.2 seconds later.
constexpr int kCellularReadings = 2;

// System call events of onSystemEvents.
constexpr int32_t kPhoneCallDialing = 1;
// Also sent for a connected call, see systemEventOf.
constexpr int32_t kPhoneCallIncoming = 2;
constexpr int32_t kPhoneCallEnded = 3;

// The iOS names of the Wi-Fi and cellular interfaces; getIPAddress tries them in this order.
constexpr const char* kWiFiInterface = "en0";
constexpr const char* kCellularInterface = "pdp_ip0";
constexpr const char* kNoAddress = "0.0.0.0";

struct RadioGeneration {
  std::string_view technology;
  int64_t networkType;
};
// Searched for an exact match by ios7NetworkType. A radio technology has to be listed here to be
// reported as a generation; an unlisted one comes out as kQVNetworkNone.
constexpr RadioGeneration kRadioGenerations[] = {
    {net::radio::kGPRS, kQVNetwork2G},         {net::radio::kEdge, kQVNetwork2G},
    {net::radio::kWCDMA, kQVNetwork3G},        {net::radio::kHSDPA, kQVNetwork3G},
    {net::radio::kHSUPA, kQVNetwork3G},        {net::radio::kCDMA1x, kQVNetwork3G},
    {net::radio::kCDMAEVDORev0, kQVNetwork3G}, {net::radio::kCDMAEVDORevA, kQVNetwork3G},
    {net::radio::kCDMAEVDORevB, kQVNetwork3G}, {net::radio::kEHRPD, kQVNetwork3G},
    {net::radio::kLTE, kQVNetwork4G},
};

int32_t systemEventOf(net::PhoneCallState state) {
  switch (state) {
    case net::PhoneCallState::Dialing:
      return kPhoneCallDialing;
    case net::PhoneCallState::Disconnected:
      return kPhoneCallEnded;
    // A connected call shares the incoming event, as the receiver has no separate code for it. The
    // switch has no default, so compilers that warn about unhandled enum values will point here
    // when a state is added.
    case net::PhoneCallState::Incoming:
    case net::PhoneCallState::Connected:
      break;
  }
  return kPhoneCallIncoming;
}

}  // namespace

void QVDevice::registReachabilty() {
  // A repeated call replaces the earlier monitor. Without stopping it and cancelling its
  // observation first, the old observer could go on reporting the same changes beside the new one.
  if (networkReachablity_) {
    networkReachablity_->stopNotifier();
    reachabilityObservation_.cancel();
  }
  // The observer is in place before the notifier starts, so a change announced right at the start
  // isn't lost. It holds the device weakly and does nothing once the device is gone.
  reachabilityObservation_ = foundation::NotificationCenter::defaultCenter().observe(
      net::kReachabilityChangedNotification, [weak = weakSelf<QVDevice>()](const foundation::Notification& notice) {
        if (auto device = weak.lock()) device->networkReachabilityChanged(notice);
      });
  networkReachablity_ = net::Reachability::forInternetConnection();
  networkReachablity_->startNotifier();
}

void QVDevice::networkReachabilityChanged(const foundation::Notification& notification) {
  auto monitor = std::dynamic_pointer_cast<net::Reachability>(notification.sender);
  // A notification whose sender isn't a Reachability object falls back to the device's own
  // monitor; with neither there is no status to read.
  if (!monitor) monitor = networkReachablity_;
  if (!monitor) return;
  const net::ReachabilityStatus status = monitor->currentStatus();
  printDebugLog(foundation::format("[KRTCallService]reachabilityChanged NetStatus=%d, NetworkType=%d", status,
                                   NetworkTypeFromStatusBar()));
  // Only cellular waits for the radio type to settle. Wi-Fi and no connection are reported at
  // once, since they need no radio reading.
  if (status == net::ReachabilityStatus::ViaCellular) {
    foundation::RunLoop::main().postAfter(kCellularFirstReading, [weak = weakSelf<QVDevice>()] {
      if (auto device = weak.lock()) device->reachabilityChangedWLAN(0);
    });
    return;
  }
  reportNetworkType(status == net::ReachabilityStatus::ViaWiFi ? kQVNetworkWifi : kQVNetworkNone);
}

// Calls itself through the main run loop until the last reading. Attempt 0 is reading 1, below 2,
// so it only logs and posts attempt 1; that is reading 2 and gets reported.
void QVDevice::reachabilityChangedWLAN(int attempt) {
  const int reading = attempt + 1;
  const int64_t networkType = NetworkTypeFromStatusBar();
  printDebugLog(foundation::format("[KRTCallService]reachabilityChangedWLAN NetworkType=%d", networkType));
  if (reading < kCellularReadings) {
    foundation::RunLoop::main().postAfter(kCellularReread, [weak = weakSelf<QVDevice>(), reading] {
      if (auto device = weak.lock()) device->reachabilityChangedWLAN(reading);
    });
    return;
  }
  reportNetworkType(networkType);
}

void QVDevice::reportNetworkType(int64_t networkType) {
  // The core and the stored type are updated before the delegate hears of the change, so a
  // delegate that reacts to it works with the new type already set.
  setCurNetWorkType(networkType, false);
  if (auto receiver = delegate()) receiver->onReachbilityChanged(networkType);
}

// Gives the type on demand with a single reading, without the settling delay of the change
// notices.
int64_t QVDevice::networkTypeFromReachability() const {
  if (!networkReachablity_) return kQVNetworkNone;
  switch (networkReachablity_->currentStatus()) {
    case net::ReachabilityStatus::ViaWiFi:
      return kQVNetworkWifi;
    case net::ReachabilityStatus::ViaCellular:
      return NetworkTypeFromStatusBar();
    case net::ReachabilityStatus::NotReachable:
      break;
  }
  return kQVNetworkNone;
}

int64_t QVDevice::NetworkTypeFromStatusBar() const {
  if (!networkInfo_) return kQVNetworkNone;
  const std::string technology = networkInfo_->currentRadioAccessTechnology();
  // An empty technology means there is no radio reading, which counts as no network.
  return technology.empty() ? kQVNetworkNone : ios7NetworkType(technology);
}

int64_t QVDevice::ios7NetworkType(std::string_view radioAccessTechnology) {
  for (const auto& generation : kRadioGenerations) {
    if (generation.technology == radioAccessTechnology) return generation.networkType;
  }
  return kQVNetworkNone;
}

void QVDevice::setCurNetWorkType(int64_t networkType, bool force) {
  const foundation::Value wifi = fetchSSIDInfo();
  // A reference that may point into wifi, so wifi has to stay alive until the core call below.
  const foundation::Value& ssid = foundation::get(wifi, "SSID");
  curNetWorkType_.store(networkType);
  const std::string address = getIPAddress();
  // Off Wi-Fi the core gets no network id at all, not an empty one.
  const std::string wifiName = ssid.is_string() ? ssid.get<std::string>() : std::string();
  // The address and name are passed as raw pointers into local strings, which is why wifiName is a
  // named variable that lives through the call.
  KRTClient::setNetworkType(static_cast<int32_t>(networkType), 0, address.c_str(),
                            ssid.is_string() ? wifiName.c_str() : nullptr, force);
}

std::string QVDevice::getIPAddress() {
  const auto addresses = getIPAddresses();
  // Wi-Fi comes first: when both interfaces have an address, the one of en0 is returned, whatever
  // network type is being reported.
  for (const char* name : {kWiFiInterface, kCellularInterface}) {
    const auto found = addresses.find(name);
    if (found != addresses.end()) return found->second;
  }
  return kNoAddress;
}

std::map<std::string, std::string> QVDevice::getIPAddresses() {
  std::map<std::string, std::string> addresses;
  for (const auto& entry : net::Interfaces::addresses()) {
    // Interfaces that are down or have no IPv4 entry are left out. If a name is listed with
    // several IPv4 addresses, the last one stays in the map.
    if (entry.up && entry.ipv4) addresses[entry.name] = entry.address;
  }
  return addresses;
}

foundation::Value QVDevice::fetchSSIDInfo() {
  for (const std::string& name : net::Interfaces::supportedWiFiInterfaces()) {
    foundation::Value info = net::Interfaces::currentNetworkInfo(name);
    // The first interface with a non-empty description wins; if none has one, the result is a null
    // Value.
    if (info.is_object() && !info.empty()) return info;
  }
  return nullptr;
}

void QVDevice::handleSystemCallEvent() {
  // The call center is kept in a member so that it outlives this method along with its handler. A
  // second call replaces it.
  callcerter_ = foundation::make<net::CallCenter>();
  callcerter_->setCallEventHandler([weak = weakSelf<QVDevice>()](const net::PhoneCall& call) {
    const int32_t event = systemEventOf(call.state);
    auto device = weak.lock();
    if (!device) return;
    // The delegate is looked up for each event, so one set after this registration still gets
    // later calls.
    if (auto receiver = device->delegate()) receiver->onSystemEvents(event);
  });
}
