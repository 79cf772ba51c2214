#include "servicecore/source/servicecore_trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "servicecore/source/KRTClient.h"
#include "tests/servicecore/source/core_fixture.h"

namespace {

std::mutex linesLock;
std::vector<std::string> lines;

void captureLine(int level, const char* line) {
  EXPECT_EQ(level, 0);
  std::lock_guard guard(linesLock);
  lines.emplace_back(line);
}

class TraceTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    lines.clear();
    qv_trace_set_line_callback(captureLine);
    directory_ = std::filesystem::path(::testing::TempDir()) /
                 ("trace-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override {
    CoreTest::TearDown();
    std::filesystem::remove_all(directory_);
  }

  static void traceOn(const char* path = nullptr) {
    KRTClient::setTraceFlag(true, path, 0, nullptr, nullptr, 0, 0);
  }
  static std::vector<std::string> captured() {
    std::lock_guard guard(linesLock);
    return lines;
  }
  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path directory_;
};

void transportPrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  qv_transport_print("eXosip2/tcp.c", 42, 7, format, args);
  va_end(args);
}

TEST_F(TraceTest, LinesCarryTimeAndSourcePosition) {
  traceOn();
  clock_->advance(3 * 86400 + 3723.0456);  // 2016-03-04 03:02:03.045
  qv_trace_print("/a/b/servicecore", 826, "hello %s", "there");
  qv_trace_print("KRTClient", 7, "x");
  qv_trace_print("/a/b/", 12345, "y");
  const std::vector<std::string> expected = {
      "0304 03:02:03 045 <servicecore:826 > hello there",
      "0304 03:02:03 045 <KRTClient:7   > x",
      "0304 03:02:03 045 <:12345> y",
  };
  EXPECT_EQ(captured(), expected);
}

TEST_F(TraceTest, NothingIsPrintedWhileTheTraceIsOff) {
  const std::string path = (directory_ / "off.log").string();
  traceOn(path.c_str());
  KRTClient::setTraceFlag(false, nullptr, 0, nullptr, nullptr, 0, 0);
  qv_trace_print("f", 1, "dropped");
  EXPECT_TRUE(captured().empty());
  EXPECT_EQ(read(path), "");
  EXPECT_FALSE(qv_trace_file_is_open());
  EXPECT_EQ(qv_trace_file_path(), "") << "switching off forgets the file";
}

TEST_F(TraceTest, LongMessagesAreCutAtTheLineLimit) {
  traceOn();
  const std::string message(3000, 'm');
  qv_trace_print("servicecore", 1, "%s", message.c_str());
  const auto captured = TraceTest::captured();
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_EQ(captured[0].size(), 2046u);
  EXPECT_TRUE(captured[0].starts_with("0301 02:00:00 000 <servicecore:1   > mmm"));
}

TEST_F(TraceTest, TheFileIsAppendedToAcrossSwitchOns) {
  const std::string path = (directory_ / "sdk.log").string();
  traceOn(path.c_str());
  qv_trace_print("a", 1, "first\n");
  traceOn(path.c_str());
  qv_trace_print("a", 2, "second");
  EXPECT_EQ(read(path),
            "0301 02:00:00 000 <a:1   > first\n\n"
            "0301 02:00:00 000 <a:2   > second\n");
}

TEST_F(TraceTest, CoreReleaseClosesTheFileButKeepsItsPath) {
  const std::string path = (directory_ / "kept.log").string();
  traceOn(path.c_str());
  initializeCore();
  ASSERT_EQ(KRTClient::unInitialize(), 0);
  EXPECT_FALSE(qv_trace_file_is_open());
  EXPECT_EQ(qv_trace_file_path(), path);
  qv_trace_print("a", 1, "not in the file");
  traceOn(nullptr);
  qv_trace_print("a", 2, "reopened");
  EXPECT_NE(read(path).find("reopened"), std::string::npos);
  EXPECT_EQ(read(path).find("not in the file"), std::string::npos);
}

TEST_F(TraceTest, AnUnwritablePathLeavesStandardOutputAndTheClient) {
  const std::string path = (directory_ / "missing" / "sdk.log").string();
  traceOn(path.c_str());
  qv_trace_print("a", 1, "still seen");
  EXPECT_FALSE(qv_trace_file_is_open());
  EXPECT_EQ(captured().size(), 1u);
}

TEST_F(TraceTest, TheMediaTraceLivesBesideTheCoreTrace) {
  EXPECT_EQ(qv_media_trace_path(), "./qvmediaConsole.log");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(directory_);  // the bare file name lands here
  traceOn("sdk.log");
  std::filesystem::current_path(previous);
  EXPECT_EQ(qv_media_trace_path(), "./qvmediaConsole.log");
  traceOn("/var/mobile/Caches/log/sdk.log");
  EXPECT_EQ(qv_media_trace_path(), "/var/mobile/Caches/log/qvmediaConsole.log");
  qv_trace_file_close();
}

TEST_F(TraceTest, TheSwitchKeepsTheLogUploadSettings) {
  KRTClient::setTraceFlag(true, "/logs/a.log", 4, "/logs/b.log", "", 2, 1700000000);
  const QVLogUploadSettings settings = qv_log_upload_settings();
  EXPECT_EQ(settings.logFiles[0], "/logs/a.log");
  EXPECT_EQ(settings.logFiles[1], "/logs/b.log");
  EXPECT_EQ(settings.logFiles[2], "");
  EXPECT_EQ(settings.policy, 2);
  EXPECT_EQ(settings.deadline, 1700000000);
  EXPECT_EQ(qv_trace_level(), 4);
  qv_trace_file_close();
}

TEST_F(TraceTest, TransportLinesGoThroughThePrinter) {
  traceOn();
  transportPrint("socket %d closed", 12);
  EXPECT_EQ(captured(), std::vector<std::string>{"0301 02:00:00 000 <tcp.c:42  > socket 12 closed\n"});
}

TEST_F(TraceTest, ConcurrentPrintersAndFileSwitchesNeverTearALine) {
  const std::string path = (directory_ / "busy.log").string();
  traceOn(path.c_str());
  qv_trace_set_line_callback(nullptr);
  constexpr int kThreads = 6;
  constexpr int kLines = 300;
  std::atomic<bool> stop{false};
  std::vector<std::thread> printers;
  for (int t = 0; t < kThreads; ++t) {
    printers.emplace_back([t, &stop] {
      for (int i = 0; i < kLines || !stop.load(); ++i) {
        qv_trace_print("worker", t, "line %d of thread %d", i, t);
      }
    });
  }
  for (int round = 0; round < 50; ++round) {
    qv_trace_file_close();
    traceOn(path.c_str());
    qv_trace_file_detach();
    qv_trace_file_open();
  }
  // The printers may all have run while the switches held the file closed: they go on until
  // some of their lines are in the file, which stays open now.
  EXPECT_TRUE(eventually([&] { return std::filesystem::file_size(path) > 0; }));
  stop = true;
  for (std::thread& printer : printers) printer.join();
  qv_trace_file_close();

  std::istringstream file(read(path));
  int count = 0;
  for (std::string line; std::getline(file, line); ++count) {
    int position = 0, index = 0, thread = 0, length = 0;
    const int read = std::sscanf(line.c_str(), "0301 02:00:00 000 <worker:%d%*[ ]> line %d of thread %d%n",
                                 &position, &index, &thread, &length);
    ASSERT_TRUE(read == 3 && length == static_cast<int>(line.size()) && position == thread) << line;
  }
  EXPECT_GT(count, 0);
}

}  // namespace
