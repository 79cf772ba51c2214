#include "tests/media/media_fixture.h"

#include <mutex>

#include "media/QVMedia.h"
#include "platform/base/clock.h"

namespace {

std::mutex g_mediaTraceLock;
std::vector<std::string> g_mediaTraceLines;

}  // namespace

void MediaApiTest::CatchTrace(int level, const char* line) {
  std::lock_guard guard(g_mediaTraceLock);
  const std::string text(line);
  // "MMDD hh:mm:ss " is 14 characters.
  g_mediaTraceLines.push_back(std::to_string(level) + " " +
                              (text.size() > 14 ? text.substr(14) : ""));
}

void MediaApiTest::SetUp() {
  clock_ = std::make_shared<foundation::VirtualClock>(kNow);
  foundation::setClock(clock_);
  engine_ = std::make_unique<RecordingEngine>();
  QVMedia_set_trace("/nonexistent-dir/mediaConsole.log", &MediaApiTest::CatchTrace);
  TakeTrace();
}

void MediaApiTest::TearDown() {
  QVMedia_uninit_audio();
  QVMedia_uninit_video();
  QVMedia_un_trace();
  EXPECT_EQ(engine_->outstandingReferences(), 0);
  EXPECT_EQ(engine_->liveVoiceEngines(), 0);
  EXPECT_EQ(engine_->liveVideoEngines(), 0);
  engine_.reset();
  clock_->shutdown();
  foundation::setClock(nullptr);
}

void MediaApiTest::InitEngines() {
  ASSERT_EQ(QVMedia_init_video(), 0);
  ASSERT_EQ(QVMedia_init_audio(), 0);
  engine_->clearCalls();
  TakeTrace();
}

std::vector<std::string> MediaApiTest::TakeTrace() {
  std::lock_guard guard(g_mediaTraceLock);
  std::vector<std::string> lines;
  lines.swap(g_mediaTraceLines);
  return lines;
}
