#include "platform/services/keychain.h"

#include <sys/stat.h>

#include <mutex>

#include "platform/foundation/base64.h"
#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "platform/foundation/value.h"

namespace services {
namespace {

using foundation::Value;

std::mutex& storeMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string storeFolder() { return foundation::files::libraryDir() + "/Keychains"; }
std::string storePath() { return storeFolder() + "/keychain.json"; }

// {"items": [{"service": s, "account": a, "secret": base64}...]}, in the order added.
Value load() {
  const auto bytes = foundation::files::read(storePath());
  auto stored = bytes ? foundation::json::parse(*bytes) : std::nullopt;
  if (!stored || !foundation::get(*stored, "items").is_array()) return Value::array();
  return (*stored)["items"];
}

bool save(const Value& items) {
  const std::string folder = storeFolder();
  if (!foundation::files::createDirectories(folder) || ::chmod(folder.c_str(), 0700) != 0) return false;
  return foundation::files::writeAtomic(storePath(), foundation::json::compact(Value{{"items", items}}), 0600);
}

Value::iterator find(Value& items, std::string_view service, std::string_view account) {
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (foundation::textOf(foundation::get(*it, "service")) == service &&
        foundation::textOf(foundation::get(*it, "account")) == account) {
      return it;
    }
  }
  return items.end();
}

}  // namespace

std::optional<std::string> Keychain::read(std::string_view service, std::string_view account) {
  std::lock_guard lock(storeMutex());
  Value items = load();
  const auto it = find(items, service, account);
  if (it == items.end()) return std::nullopt;
  return foundation::base64::decode(foundation::textOf(foundation::get(*it, "secret")));
}

KeychainStatus Keychain::add(std::string_view service, std::string_view account, std::string_view secret) {
  std::lock_guard lock(storeMutex());
  Value items = load();
  if (find(items, service, account) != items.end()) return KeychainStatus::Duplicate;
  items.push_back(Value{{"service", service}, {"account", account}, {"secret", foundation::base64::encode(secret)}});
  return save(items) ? KeychainStatus::Ok : KeychainStatus::Failed;
}

KeychainStatus Keychain::update(std::string_view service, std::string_view account, std::string_view secret) {
  std::lock_guard lock(storeMutex());
  Value items = load();
  const auto it = find(items, service, account);
  if (it == items.end()) return KeychainStatus::NotFound;
  (*it)["secret"] = foundation::base64::encode(secret);
  return save(items) ? KeychainStatus::Ok : KeychainStatus::Failed;
}

KeychainStatus Keychain::remove(std::string_view service, std::string_view account) {
  std::lock_guard lock(storeMutex());
  Value items = load();
  const auto it = find(items, service, account);
  if (it == items.end()) return KeychainStatus::NotFound;
  items.erase(it);
  return save(items) ? KeychainStatus::Ok : KeychainStatus::Failed;
}

}  // namespace services
