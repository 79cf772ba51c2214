#pragma once

#include <map>
#include <string>
#include <string_view>

namespace services {

// The remote configuration parameter service: named texts (feature switches, JSON settings)
// that the app reads at will. The stand-in fetches nothing: values are what the test side set.
// Main thread only.
class RemoteConfig {
 public:
  static RemoteConfig& shared();

  // Asks the service to refresh its values for the app's key.
  void update(std::string appKey);
  // The parameter's text; "" when the service has none.
  std::string value(std::string_view name) const;

  // Test side.
  void set(std::string name, std::string value);
  const std::string& appKey() const { return appKey_; }

 private:
  std::string appKey_;
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace services
