#include "platform/base/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("velqo-log-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    foundation::setLogFile({});
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_;
};

TEST_F(LogFileTest, LinesGoToTheFileAndAreAppendedAfterwards) {
  const auto path = folder_ / "app.log";
  {
    std::ofstream earlier(path);
    earlier << "earlier run\n";
  }
  ASSERT_TRUE(foundation::setLogFile(path.string()));
  foundation::logf("appconfig appkey=%s", "k1");
  foundation::logText("second");
  EXPECT_EQ(readWhole(path), "earlier run\nappconfig appkey=k1\nsecond\n");
}

TEST_F(LogFileTest, BackOnStandardErrorTheFileGetsNoMore) {
  const auto path = folder_ / "app.log";
  ASSERT_TRUE(foundation::setLogFile(path.string()));
  foundation::logText("kept");
  ASSERT_TRUE(foundation::setLogFile({}));
  ::testing::internal::CaptureStderr();
  foundation::logText("to stderr");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "to stderr\n");
  EXPECT_EQ(readWhole(path), "kept\n");
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedLeavesTheLogAsItWas) {
  const auto path = folder_ / "app.log";
  ASSERT_TRUE(foundation::setLogFile(path.string()));
  EXPECT_FALSE(foundation::setLogFile((folder_ / "missing" / "app.log").string()));
  foundation::logText("still here");
  EXPECT_EQ(readWhole(path), "still here\n");
}

TEST_F(LogFileTest, TheSinkStillSeesEveryLine) {
  ASSERT_TRUE(foundation::setLogFile((folder_ / "app.log").string()));
  std::string seen;
  foundation::setLogSink([&seen](std::string_view line) { seen += line; });
  foundation::logText("both");
  foundation::setLogSink({});
  EXPECT_EQ(seen, "both");
}

}  // namespace
