#include "platform/base/object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const char kNickKey = 0;
const char kFlagKey = 0;

TEST(Object, AssociatedValuesByKeyIdentity) {
  auto object = foundation::make<foundation::Object>();
  EXPECT_FALSE(object->associated(&kNickKey).has_value());
  object->setAssociated(&kNickKey, std::string("小明"));
  object->setAssociated(&kFlagKey, true);
  EXPECT_EQ(std::any_cast<std::string>(object->associated(&kNickKey)), "小明");
  EXPECT_TRUE(std::any_cast<bool>(object->associated(&kFlagKey)));
  object->setAssociated(&kNickKey, 7);
  EXPECT_EQ(std::any_cast<int>(object->associated(&kNickKey)), 7);
  object->setAssociated(&kNickKey, {});
  EXPECT_FALSE(object->associated(&kNickKey).has_value());
  EXPECT_TRUE(object->associated(&kFlagKey).has_value());
}

TEST(Object, AssociatedValuesGoWithTheObject) {
  auto held = std::make_shared<int>(1);
  std::weak_ptr<int> watch = held;
  {
    auto object = foundation::make<foundation::Object>();
    object->setAssociated(&kNickKey, std::move(held));
  }
  EXPECT_TRUE(watch.expired());
}

}  // namespace
