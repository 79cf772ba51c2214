#include "platform/foundation/archive.h"

#include <gtest/gtest.h>

#include "platform/foundation/class_registry.h"
#include "platform/foundation/json.h"

using foundation::Value;

namespace {

class Guard : public foundation::Object, public foundation::Coding {
  FOUNDATION_CLASS(Guard)

 public:
  void encode(foundation::Coder& coder) const override { coder.encode("name", name); }
  void decode(const foundation::Coder& coder) override { name = foundation::textOf(coder.decode("name")); }

  std::string name;
};

class Profile : public foundation::Object, public foundation::Coding {
  FOUNDATION_CLASS(Profile)

 public:
  void didInit() override { ++initialised; }

  void encode(foundation::Coder& coder) const override {
    coder.encode("user_id", userId);
    coder.encode("sex", sex);
    coder.encode("$weird", fields);
    coder.encode("avatar", avatar);
    coder.encode("seen", seen);
    coder.encode("missing", Value());
    coder.encodeObject("watchman", guard.get());
  }
  void decode(const foundation::Coder& coder) override {
    userId = coder.decode("user_id");
    sex = foundation::doubleValue(coder.decode("sex"));
    fields = coder.decode("$weird");
    avatar = coder.decode("avatar");
    seen = coder.decode("seen");
    hasMissing = coder.contains("missing");
    guard = std::dynamic_pointer_cast<Guard>(coder.decodeObject("watchman"));
  }

  int initialised = 0;
  Value userId;
  double sex = 0;
  Value fields;
  Value avatar;
  Value seen;
  bool hasMissing = true;
  std::shared_ptr<Guard> guard;
};

class NotCoding : public foundation::Object {
  FOUNDATION_CLASS(NotCoding)
};

class Archive : public ::testing::Test {
 protected:
  void SetUp() override {
    foundation::ClassRegistry::add<Profile>();
    foundation::ClassRegistry::add<Guard>();
    foundation::ClassRegistry::add<NotCoding>();
  }
};

TEST_F(Archive, RoundTripsFieldsOfEveryKindAndNestedObjects) {
  auto profile = foundation::make<Profile>();
  profile->userId = "10086";
  profile->sex = 2;
  // Dictionaries whose keys look like the archive's own markers stay plain values.
  profile->fields = Value{{"$class", "Guard"}, {"$data", "AAEC"}, {"z", 1}, {"a", Value::array({"$date"})}};
  profile->avatar = foundation::makeData(std::string("\x89PNG\0", 5));
  profile->seen = Value::array({foundation::makeDate(foundation::Date{1456797600.5}), Value{{"$date", 1}}});
  profile->guard = foundation::make<Guard>();
  profile->guard->name = "守护";

  const std::string data = foundation::archive::archivedData(*profile);
  ASSERT_FALSE(data.empty());
  EXPECT_TRUE(foundation::json::parse(data)) << "the archive is a JSON text";
  const auto back = foundation::archive::unarchive<Profile>(data);
  ASSERT_TRUE(back);
  EXPECT_NE(back, profile);
  EXPECT_EQ(back->initialised, 1);
  EXPECT_EQ(back->userId, Value("10086"));
  EXPECT_EQ(back->sex, 2);
  EXPECT_EQ(back->fields, profile->fields);
  EXPECT_EQ(foundation::json::compact(back->fields), foundation::json::compact(profile->fields));
  EXPECT_EQ(back->avatar, profile->avatar);
  EXPECT_EQ(back->seen, profile->seen);
  EXPECT_FALSE(back->hasMissing) << "a null value stores nothing";
  ASSERT_TRUE(back->guard);
  EXPECT_EQ(back->guard->name, "守护");
}

TEST_F(Archive, AbsentFieldsDecodeAsNull) {
  const auto back = foundation::archive::unarchive<Profile>(R"({"$class":"Profile"})");
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->userId.is_null());
  EXPECT_EQ(back->sex, 0);
  EXPECT_FALSE(back->guard);
}

TEST_F(Archive, RefusesWhatIsNotAnArchiveOfACodingClass) {
  EXPECT_EQ(foundation::archive::archivedData(*foundation::make<NotCoding>()), "");
  const char* archives[] = {
      "", "not json", "[]", R"({"name":"x"})", R"({"$class":"Unregistered"})", R"({"$class":"NotCoding"})",
      R"({"$class":7})",
  };
  for (const char* data : archives) {
    SCOPED_TRACE(data);
    EXPECT_FALSE(foundation::archive::unarchive(data));
  }
  EXPECT_FALSE(foundation::archive::unarchive<Guard>(R"({"$class":"Profile"})")) << "wrong class";
}

TEST_F(Archive, RegistryMakesObjectsByName) {
  EXPECT_TRUE(foundation::ClassRegistry::contains("Profile"));
  EXPECT_FALSE(foundation::ClassRegistry::contains("Nope"));
  const auto object = foundation::ClassRegistry::create("Profile");
  ASSERT_TRUE(object);
  EXPECT_STREQ(object->className(), "Profile");
  EXPECT_EQ(std::dynamic_pointer_cast<Profile>(object)->initialised, 1) << "made through make<T>()";
  EXPECT_FALSE(foundation::ClassRegistry::create("Nope"));
  EXPECT_FALSE(foundation::ClassRegistry::create<Guard>("Profile"));
}

}  // namespace
