#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "servicecore/source/servicecore.h"
#include "tests/servicecore/source/core_fixture.h"

// A started core with the trace on (its lines reach client slot 1) and a fresh directory for
// address files, removed afterwards.
class AddressTest : public CoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Stores an entry under "host:port".
  void add(const std::string& host, int32_t port, int32_t type, uint8_t priority = 0,
           bool selected = false, int32_t version = 0);
  // The table as "key" -> "<type>/p<priority>[/tried][/v<version>]" and the host and port of
  // each entry when they differ from its key.
  std::map<std::string, std::string> table() const;
  // Some trace line holds text.
  static bool traced(const std::string& text);

  std::string path(const std::string& name) const { return (directory_ / name).string(); }
  static void writeFile(const std::string& path, const std::string& text);
  static std::string readFile(const std::string& path);
  static bool exists(const std::string& path) { return std::filesystem::exists(path); }

  FakeFileClient& fileClient() const;
  std::string connector() const;  // the service manager's connector as "host:port"

  QVCore* core_ = nullptr;
  std::filesystem::path directory_;
};
