#include "servicecore/source/servicecore_globals.h"

#include <mutex>

std::atomic<bool> linkEnabled{false};
std::atomic<bool> g_bAuthState{false};
std::atomic<int32_t> g_NetworkType{kDefaultNetworkType};
std::atomic<int32_t> g_NetSubType{0};
std::string g_NetIP;
std::string g_NetId;
std::atomic<int32_t> g_keepAliveIntervalMs{kDefaultKeepAliveIntervalMs};
std::atomic<float> g_latitude{0};
std::atomic<float> g_longitude{0};

namespace {
std::mutex companyLock;
QVCompanyAccount company;
std::mutex cipherKeyLock;
std::string cipherKey = kDefaultContentCipherKey;
}  // namespace

QVCompanyAccount qvcore_company_account() {
  std::lock_guard guard(companyLock);
  return company;
}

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

void qvcore_reset_globals() {
  linkEnabled = false;
  g_bAuthState = false;
  g_NetworkType = kDefaultNetworkType;
  g_NetSubType = 0;
  g_NetIP.clear();
  g_NetId.clear();
  g_keepAliveIntervalMs = kDefaultKeepAliveIntervalMs;
  g_latitude = 0;
  g_longitude = 0;
  qvcore_set_content_cipher_key(nullptr);
  std::lock_guard guard(companyLock);
  company = QVCompanyAccount{};
}
