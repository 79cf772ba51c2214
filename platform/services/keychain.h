#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace services {

enum class KeychainStatus {
  Ok,
  NotFound,   // No item for (service, account).
  Duplicate,  // add() of an item that exists.
  Failed,     // The store could not be written; nothing changed.
};

// The secure store: generic passwords (any bytes) by service and account, kept in a file only
// the app's user may read ("Library/Keychains/keychain.json" in the sandbox, mode 0600), so
// they survive restarts. Every call reads the file and every change rewrites it atomically.
// Thread-safe.
class Keychain {
 public:
  static std::optional<std::string> read(std::string_view service, std::string_view account);
  static KeychainStatus add(std::string_view service, std::string_view account, std::string_view secret);
  static KeychainStatus update(std::string_view service, std::string_view account, std::string_view secret);
  static KeychainStatus remove(std::string_view service, std::string_view account);
};

}  // namespace services
