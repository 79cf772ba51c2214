#include "platform/foundation/user_defaults.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/base/log.h"
#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "platform/foundation/plist.h"
#include "tests/platform/foundation/sandbox_fixture.h"

using foundation::Date;
using foundation::UserDefaults;
using foundation::Value;

namespace {

class Defaults : public Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    installBundleInfo(foundation::plist::write(Value{{"CFBundleIdentifier", "com.velqo.app"}}));
  }
  UserDefaults& defaults() { return UserDefaults::standard(); }
  std::string preferencesFile() const { return root_ + "/sandbox/Library/Preferences/com.velqo.app.plist"; }
};

TEST_F(Defaults, TypedReadsCoerceWhatIsStored) {
  defaults().set("LOGIN_STATE", true);
  defaults().set("yes text", "YES");
  defaults().set("number", 42.5);
  defaults().set("numeric text", "17abc");
  defaults().set("version", std::uint64_t{18446744073709551615u});
  defaults().set("token", foundation::makeData("\x01\x02"));
  defaults().set("2.0First_Time", foundation::makeDate(Date{1456797600}));
  struct Case {
    const char* key;
    bool asBool;
    std::int64_t asInteger;
    double asDouble;
    const char* asString;
  };
  const Case cases[] = {
      {"LOGIN_STATE", true, 1, 1, "1"},
      {"yes text", true, 0, 0, "YES"},
      {"number", true, 42, 42.5, "42.5"},
      {"numeric text", true, 17, 17, "17abc"},
      {"token", false, 0, 0, ""},
      {"2.0First_Time", false, 0, 0, ""},
      {"absent", false, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(defaults().boolFor(c.key), c.asBool);
    EXPECT_EQ(defaults().integerFor(c.key), c.asInteger);
    EXPECT_EQ(defaults().doubleFor(c.key), c.asDouble);
    EXPECT_EQ(defaults().stringFor(c.key), c.asString);
  }
  EXPECT_EQ(defaults().unsignedFor("version"), 18446744073709551615u);
  EXPECT_EQ(defaults().dataFor("token"), "\x01\x02");
  EXPECT_EQ(defaults().dataFor("number"), "");
  EXPECT_EQ(defaults().dateFor("2.0First_Time"), Date{1456797600});
  EXPECT_FALSE(defaults().dateFor("number"));
  EXPECT_TRUE(defaults().object("absent").is_null());
}

TEST_F(Defaults, SynchronizedValuesSurviveARestartUnsynchronizedOnesDoNot) {
  const Value record{{"sid", "10086"}, {"url", "http://x/h.png"}, {"name", "小明"}, {"sex", "2"}};
  defaults().set("UserInformation", foundation::makeData("eyJhIjoxfQ=="));
  defaults().set("SID10086", record);
  defaults().set("LOGIN_STATE", true);
  defaults().set("10086_curversion", std::uint64_t{9007199254740993u});
  defaults().set("2.0First_Time", foundation::makeDate(Date{1456797600.5}));
  ASSERT_TRUE(defaults().synchronize());
  defaults().set("shake key", true);  // Never synchronized.

  defaults().reloadForTest();

  EXPECT_EQ(defaults().dataFor("UserInformation"), "eyJhIjoxfQ==");
  EXPECT_EQ(defaults().object("SID10086"), record);
  EXPECT_TRUE(defaults().boolFor("LOGIN_STATE"));
  EXPECT_EQ(defaults().unsignedFor("10086_curversion"), 9007199254740993u);
  EXPECT_EQ(defaults().dateFor("2.0First_Time"), Date{1456797600.5});
  EXPECT_FALSE(defaults().boolFor("shake key"));
  EXPECT_TRUE(std::filesystem::exists(preferencesFile()));
}

TEST_F(Defaults, AValueTooDeepForTheFileIsRefusedWithAnErrorNotCut) {
  // The deepest a server's JSON may nest, below the file's root dictionary.
  auto nested = [](int depth) {
    return *foundation::json::parse(std::string(depth, '[') + std::string(depth, ']'));
  };
  std::vector<std::string> lines;
  foundation::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
  defaults().set("deep", "before");
  defaults().set("deep", nested(foundation::json::kMaxDepth));
  foundation::setLogSink(nullptr);
  EXPECT_EQ(defaults().object("deep"), Value("before"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\"deep\" is nested deeper than 96 levels"), std::string::npos) << lines[0];

  defaults().set("deep", nested(foundation::json::kMaxDepth - 1));
  ASSERT_TRUE(defaults().synchronize());
  defaults().reloadForTest();
  EXPECT_EQ(defaults().object("deep"), nested(foundation::json::kMaxDepth - 1));
}

TEST_F(Defaults, RemovalsPersistToo) {
  defaults().set("LOGIN_STATE", true);
  defaults().set("LOGIN_THIRD_PLATFORM", true);
  defaults().set("KEY_TOKEN", "abc");
  ASSERT_TRUE(defaults().synchronize());
  defaults().remove("LOGIN_STATE");
  defaults().set("LOGIN_THIRD_PLATFORM", Value());  // Setting null removes.
  ASSERT_TRUE(defaults().synchronize());
  defaults().reloadForTest();
  EXPECT_TRUE(defaults().object("LOGIN_STATE").is_null());
  EXPECT_TRUE(defaults().object("LOGIN_THIRD_PLATFORM").is_null());
  EXPECT_EQ(defaults().stringFor("KEY_TOKEN"), "abc");

  defaults().removeAll();
  ASSERT_TRUE(defaults().synchronize());
  defaults().reloadForTest();
  EXPECT_TRUE(defaults().object("KEY_TOKEN").is_null());
}

TEST_F(Defaults, ANewProcessReadsTheFileAndAnUnreadableFileCountsAsEmpty) {
  defaults().set("DEVICE_TOKEN", "t");
  ASSERT_TRUE(defaults().synchronize());
  foundation::resetShared();  // Process end; the next standard() is a new process's.
  EXPECT_EQ(UserDefaults::standard().stringFor("DEVICE_TOKEN"), "t");

  ASSERT_TRUE(foundation::files::writeAtomic(preferencesFile(), "<plist><dict><key>x</key>"));
  UserDefaults::standard().reloadForTest();
  EXPECT_TRUE(UserDefaults::standard().object("DEVICE_TOKEN").is_null());
  UserDefaults::standard().set("a", 1);
  EXPECT_TRUE(UserDefaults::standard().synchronize());
  UserDefaults::standard().reloadForTest();
  EXPECT_EQ(UserDefaults::standard().integerFor("a"), 1);
}

TEST_F(Defaults, SynchronizeFailsWhenTheFileCannotBeWritten) {
  std::filesystem::create_directories(root_ + "/sandbox/Library");
  ASSERT_TRUE(foundation::files::writeAtomic(root_ + "/sandbox/Library/Preferences", "a file, not a folder"));
  defaults().set("a", 1);
  EXPECT_FALSE(defaults().synchronize());
  EXPECT_EQ(defaults().integerFor("a"), 1) << "the change stays pending";
}

TEST_F(Defaults, ConcurrentWritersAndReaders) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        UserDefaults::standard().set("k" + std::to_string(t), i);
        UserDefaults::standard().integerFor("k0");
        if (i % 50 == 0) UserDefaults::standard().synchronize();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  ASSERT_TRUE(defaults().synchronize());
  defaults().reloadForTest();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(defaults().integerFor("k" + std::to_string(t)), 199);
}

}  // namespace
