#include "platform/foundation/uuid.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/regex.h"

namespace {

TEST(Uuid, UpperCaseVersion4TextEachTimeNew) {
  const auto shape = foundation::Regex::create("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  ASSERT_TRUE(shape);
  const std::string first = foundation::uuid::make();
  const std::string second = foundation::uuid::make();
  EXPECT_TRUE(shape->matchesWhole(first)) << first;
  EXPECT_TRUE(shape->matchesWhole(second)) << second;
  EXPECT_NE(first, second);
}

}  // namespace
