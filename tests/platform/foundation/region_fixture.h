#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/locale_defaults.h"

// Pins the process locale and zone to the ones the app is tested in, and puts back whatever
// a test changed.
class Region : public testing::Test {
 protected:
  void SetUp() override {
    foundation::setDefaultLocale("zh_CN");
    ASSERT_TRUE(foundation::setDefaultTimeZone("Asia/Shanghai"));
  }
  void TearDown() override {
    foundation::setDefaultLocale(savedLocale_);
    foundation::setDefaultTimeZone(savedZone_);
  }

  // 2016-03-01 10:00:00 in Shanghai (02:00 UTC), a Tuesday.
  static constexpr double kMarchFirst = 1456797600;

 private:
  std::string savedLocale_ = foundation::defaultLocale();
  std::string savedZone_ = foundation::defaultTimeZone();
};
