#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"
#include "platform/foundation/shared.h"

// A fresh sandbox and main bundle in a temporary folder per test; shared instances are dropped
// at the end, as at the end of a process.
class Sandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "velqo-test-XXXXXX").native();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::filesystem::create_directories(bundleDir());
    foundation::files::setSandboxRoot(root_ + "/sandbox");
    foundation::Bundle::setMainRoot(bundleDir());
  }

  void TearDown() override {
    foundation::resetShared();
    foundation::Bundle::setMainRoot("");
    foundation::files::setSandboxRoot("");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::string bundleDir() const { return root_ + "/bundle"; }

  // A file inside the main bundle; takes effect for bundles opened afterwards.
  void writeBundleFile(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = std::filesystem::path(bundleDir()) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // The main bundle with this information list, as a fresh launch reads it.
  void installBundleInfo(const std::string& plistXml) {
    writeBundleFile("bundle-info.plist", plistXml);
    foundation::Bundle::setMainRoot(bundleDir());
  }

  std::string root_;
};
