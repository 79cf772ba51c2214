/*
 * Holds the process-wide state that the link, network and file code share, with its start values.
 * Single words are atomics that callers read and write directly. Text that several threads need
 * sits behind a mutex and is reached through getters that return copies, so no caller keeps a
 * reference into guarded storage. The reset puts everything back to the start values.
 */
#include "servicecore/source/servicecore_globals.h"

#include <mutex>
#include <utility>

std::atomic<bool> linkEnabled{false};
std::atomic<bool> g_bAuthState{false};
std::atomic<int32_t> g_NetworkType{kDefaultNetworkType};
std::atomic<int32_t> g_NetSubType{0};
std::string g_NetIP;
std::atomic<int32_t> g_keepAliveIntervalMs{kDefaultKeepAliveIntervalMs};
std::atomic<int32_t> g_connectTimeoutMs{kDefaultConnectTimeoutMs};
// None, Wi-Fi, 4G, 3G, 2G, LAN, other. Wi-Fi and LAN beat every 3 minutes; a mobile network's
// middleboxes forget a quiet link sooner.
constexpr int32_t kKeepAliveIntervalsMs[kNetworkTypeCount] = {86400000, 180000, 60000, 60000,
                                                              45000,    180000, 45000};
constexpr int32_t kConnectTimeoutsMs[kNetworkTypeCount] = {0,     5000, 3000, 10000,
                                                           20000, 1000, 10000};
// The running copy, which qvcore_adjust_keepalive_interval overwrites; the constants stay
// untouched for the reset. Atomics cannot be copied from an array, so each element is listed, and
// an added network type needs its own entry here or it starts at 0.
std::atomic<int32_t> g_keepAliveIntervalTableMs[kNetworkTypeCount] = {
    kKeepAliveIntervalsMs[0], kKeepAliveIntervalsMs[1], kKeepAliveIntervalsMs[2],
    kKeepAliveIntervalsMs[3], kKeepAliveIntervalsMs[4], kKeepAliveIntervalsMs[5],
    kKeepAliveIntervalsMs[6]};
std::atomic<int32_t> g_connectTimeoutTableMs[kNetworkTypeCount] = {
    kConnectTimeoutsMs[0], kConnectTimeoutsMs[1], kConnectTimeoutsMs[2], kConnectTimeoutsMs[3],
    kConnectTimeoutsMs[4], kConnectTimeoutsMs[5], kConnectTimeoutsMs[6]};
std::atomic<uint32_t> reloginClientNo{0};
std::atomic<float> g_latitude{0};
std::atomic<float> g_longitude{0};

namespace {

void resetNetworkTables() {
  for (int32_t type = 0; type < kNetworkTypeCount; ++type) {
    g_keepAliveIntervalTableMs[type] = kKeepAliveIntervalsMs[type];
    g_connectTimeoutTableMs[type] = kConnectTimeoutsMs[type];
  }
}

std::mutex netIdLock;
std::string netIdNow;
std::mutex companyLock;
QVCompanyAccount company;
// Guards both keys below.
std::mutex cipherKeyLock;
std::string cipherKey = kDefaultContentCipherKey;
std::string meetingPasswordKey = kDefaultMeetingPasswordKey;
}  // namespace

std::string qvcore_net_id() {
  std::lock_guard guard(netIdLock);
  return netIdNow;
}

void qvcore_set_net_id(std::string netId) {
  std::lock_guard guard(netIdLock);
  netIdNow = std::move(netId);
}

// Id and password are copied under one lock, so a reader never pairs a new id with an old
// password.
QVCompanyAccount qvcore_company_account() {
  std::lock_guard guard(companyLock);
  return company;
}

// Neither pointer may be null: unlike the key setters, this one has no fallback.
void qvcore_set_company_account(const char* id, const char* password) {
  std::lock_guard guard(companyLock);
  company.id = id;
  company.password = password;
}

std::string qvcore_content_cipher_key() {
  std::lock_guard guard(cipherKeyLock);
  return cipherKey;
}

void qvcore_set_content_cipher_key(const char* key) {
  std::lock_guard guard(cipherKeyLock);
  cipherKey = key ? key : kDefaultContentCipherKey;
}

std::string qvcore_meeting_password_key() {
  std::lock_guard guard(cipherKeyLock);
  return meetingPasswordKey;
}

void qvcore_set_meeting_password_key(const char* key) {
  std::lock_guard guard(cipherKeyLock);
  meetingPasswordKey = key ? key : kDefaultMeetingPasswordKey;
}

// Not one atomic step: each value changes by itself, and g_NetIP has no lock, so no other thread
// may be using the core meanwhile.
void qvcore_reset_globals() {
  linkEnabled = false;
  g_bAuthState = false;
  g_NetworkType = kDefaultNetworkType;
  g_NetSubType = 0;
  g_NetIP.clear();
  qvcore_set_net_id({});
  g_keepAliveIntervalMs = kDefaultKeepAliveIntervalMs;
  g_connectTimeoutMs = kDefaultConnectTimeoutMs;
  resetNetworkTables();
  // With 0 here the next relogin takes a fresh client number.
  reloginClientNo = 0;
  g_latitude = 0;
  g_longitude = 0;
  qvcore_set_content_cipher_key(nullptr);
  qvcore_set_meeting_password_key(nullptr);
  std::lock_guard guard(companyLock);
  company = QVCompanyAccount{};
}
