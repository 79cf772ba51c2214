// What ThreadSanitizer reports of a buffer of ours that GL reads. Mesa is not instrumented, so a
// race on memory we hand it shows only through the interceptors its copies go through; the
// suppressions scripts/test gives ThreadSanitizer must leave such a race reported.

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/media/gl_context.h"
#include "tests/deliberate_race.h"

namespace {

// Run by the test below in a child process: this thread fills a picture while another uploads
// it to a texture, as the display does with a decoded picture, with nothing ordering the two.
// Skipped when run on its own.
TEST(DeliberateRace, TheTestFillsAPictureThatGLUploads) {
  if (!deliberateRaceWanted()) GTEST_SKIP() << "the race of ThreadSanitizerSuppressions, started by it";
  if (!media::GLContext::available()) GTEST_SKIP() << media::GLContext::unavailableReason();
  constexpr int kSide = 64;
  std::vector<uint8_t> picture(kSide * kSide);
  // Relaxed: it orders nothing for ThreadSanitizer.
  std::atomic<bool> filled{false};
  std::thread uploader([&] {
    const auto context = media::GLContext::create();
    if (!context || !context->makeCurrent()) return;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, kSide, kSide, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, nullptr);
    while (!filled.load(std::memory_order_relaxed)) std::this_thread::yield();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSide, kSide, GL_LUMINANCE, GL_UNSIGNED_BYTE, picture.data());
    glFinish();
    glDeleteTextures(1, &texture);
    media::GLContext::clearCurrent();
  });
  std::fill(picture.begin(), picture.end(), uint8_t{0x80});
  filled.store(true, std::memory_order_relaxed);
  uploader.join();
}

// The suppressions scripts/test gives ThreadSanitizer leave a race on a buffer handed to GL
// reported.
TEST(ThreadSanitizerSuppressions, LeaveARaceOnABufferHandedToGLReported) {
  if (!kUnderThreadSanitizer) GTEST_SKIP() << "a ThreadSanitizer build's test";
  if (!media::GLContext::available()) GTEST_SKIP() << media::GLContext::unavailableReason();
  const auto run = runDeliberateRace("DeliberateRace.TheTestFillsAPictureThatGLUploads", VELQO_TSAN_SUPPRESSIONS);
  EXPECT_TRUE(raceReportedAt(run, "gl_thread_sanitizer_test.cpp"));
}

}  // namespace
