// Engine life cycle and the trace of the media C API.

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "media/QVMedia_internal.h"
#include "media/engine/interface/engine_factory.h"
#include "platform/base/clock.h"

using namespace mediaengine;

namespace qvmedia {

// Returns a reference to the pointer, so init can assign through the call and every user sees the
// same handle. It is null until then, and no lock guards it: starting and stopping must not
// overlap other calls that use the engine.
VoiceEngine*& voiceEngine() {
  static VoiceEngine* engine = nullptr;
  return engine;
}

VideoEngine*& videoEngine() {
  static VideoEngine* engine = nullptr;
  return engine;
}

void traceBegin(const char* operation) { QVMedia_trace("[QVMEDIA INFO] %s begins...", operation); }

namespace {

constexpr int kMediaTraceBuffer = 2048;

// Trace state. The file and its "lock exists" mark change only under the lock; switching off
// clears the flag first and closes the file under the lock, so a writer never meets a closed file.
struct MediaTraceState {
  std::mutex lock;
  bool lockCreated = false;
  bool enabled = false;
  FILE* file = nullptr;
  // A copy: callers hand over texts that do not outlive the call.
  std::string path = "./mediaConsole.log";
  // Survives QVMedia_un_trace, as path does, and a null argument to QVMedia_set_trace leaves it in
  // place.
  QVMediaTraceCallback callback = nullptr;
};

MediaTraceState& mediaTrace() {
  static MediaTraceState state;
  return state;
}

}  // namespace
}  // namespace qvmedia

using qvmedia::mediaTrace;
using qvmedia::traceBegin;
using qvmedia::videoEngine;
using qvmedia::voiceEngine;

// Copies the callback under the lock but calls it after release, so a callback may itself call the
// trace functions without blocking on this mutex. The enabled test comes first, so a switched-off
// trace costs no formatting.
void QVMedia_trace(const char* format, ...) {
  qvmedia::MediaTraceState& state = mediaTrace();
  QVMediaTraceCallback callback = nullptr;
  {
    std::lock_guard guard(state.lock);
    if (!state.enabled) return;
    callback = state.callback;
  }
  const time_t seconds = static_cast<time_t>(foundation::clock().now());
  tm local{};
  if (!localtime_r(&seconds, &local)) return;
  char line[qvmedia::kMediaTraceBuffer] = {};
  // tm_mon counts from 0, hence the + 1. The stamp has the form "0307 09:05:02 ", which is 14
  // characters, so 2033 bytes including the terminator remain for the text.
  int stamp = std::snprintf(line, sizeof line, "%02d%02d %02d:%02d:%02d ", local.tm_mon + 1,
                            local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  if (stamp < 0 || stamp >= qvmedia::kMediaTraceBuffer - 1) return;
  va_list args;
  va_start(args, format);
  // Room for 2047 bytes in all: the line ends at most at 2046 characters.
  std::vsnprintf(line + stamp, static_cast<size_t>(qvmedia::kMediaTraceBuffer - 1 - stamp), format,
                 args);
  va_end(args);

  std::printf("%s\n", line);
  if (callback) callback(0, line);
  // The lock is taken anew, and the file tested again, because QVMedia_un_trace may have closed it
  // while the line was being built.
  std::lock_guard guard(state.lock);
  if (state.file && state.lockCreated) {
    std::fprintf(state.file, "%s\n", line);
    std::fflush(state.file);
  }
}

int QVMedia_set_trace(const char* path, QVMediaTraceCallback callback) {
  {
    qvmedia::MediaTraceState& state = mediaTrace();
    std::lock_guard guard(state.lock);
    state.enabled = true;
    if (callback) state.callback = callback;
    if (path) state.path = path;
    state.lockCreated = true;
    // An open file is kept, so a new path takes effect only after QVMedia_un_trace has closed the
    // old one. Append mode comes first to preserve earlier lines.
    if (!state.file) {
      state.file = std::fopen(state.path.c_str(), "ab");
      if (!state.file) state.file = std::fopen(state.path.c_str(), "wb");
    }
  }
  // Runs after the guard's block has ended, because QVMedia_trace locks the same non-recursive
  // mutex.
  traceBegin(__func__);
  return 0;
}

int QVMedia_un_trace() {
  qvmedia::MediaTraceState& state = mediaTrace();
  std::lock_guard guard(state.lock);
  state.enabled = false;
  if (state.file) std::fclose(state.file);
  state.file = nullptr;
  state.lockCreated = false;
  return 0;
}

// Returns 1 when an engine exists already, without touching it. If a later step fails, the created
// engine stays in the handle, so the cleanup is still up to QVMedia_uninit_audio.
int QVMedia_init_audio() {
  traceBegin(__func__);
  if (voiceEngine()) {
    QVMedia_trace("media_init_audio Voice engine already create\n");
    return 1;
  }
  if (!hasVoiceEngineFactory()) {
    QVMedia_trace("media_init_audio no voice engine in this build\n");
    return QVMEDIA_ENGINE_NOT_BUILT;
  }
  voiceEngine() = VoiceEngine::Create();
  if (!voiceEngine()) {
    QVMedia_trace("media_init Create Voice engine fail\n");
    return QVMEDIA_NO_INTERFACE;
  }
  {
    auto base = qvmedia::obtain<VoEBase>(voiceEngine(), "VoEBase", __func__);
    if (!base) return QVMEDIA_NO_INTERFACE;
    QVMedia_trace("Init Voice Engine...\n");
    if (base->Init() != 0) {
      const int error = base->LastError();
      QVMedia_trace("Init Voice Engine Error, error code is %d\n", error);
      return error;
    }
    QVMedia_trace("Init Voice Engine...OK\n");
  }
  auto volume = qvmedia::obtain<VoEVolumeControl>(voiceEngine(), "VoEVolumeControl", __func__);
  if (!volume) return QVMEDIA_NO_INTERFACE;
  return volume->SetMicVolume(255);
}

int QVMedia_uninit_audio() {
  traceBegin(__func__);
  if (!voiceEngine()) return QVMEDIA_NO_INTERFACE;
  {
    // The inner block releases the interface before the engine is deleted. A missing interface
    // skips only Terminate, not the deletion.
    auto base = qvmedia::obtain<VoEBase>(voiceEngine(), "VoEBase", __func__);
    if (base) base->Terminate();
  }
  VoiceEngine::Delete(voiceEngine());
  return 0;
}

// Unlike the audio start, 1 here means that creation failed. Any interface taken from the previous
// engine must be released before calling this again.
int QVMedia_init_video() {
  traceBegin(__func__);
  if (!hasVideoEngineFactory()) {
    QVMedia_trace("media_init_video no video engine in this build\n");
    return QVMEDIA_ENGINE_NOT_BUILT;
  }
  // A second start replaces the engine; the one it replaces is deleted, not leaked.
  if (videoEngine()) VideoEngine::Delete(videoEngine());
  videoEngine() = VideoEngine::Create();
  if (!videoEngine()) {
    QVMedia_trace("media_init Create Video engine fail\n");
    return 1;
  }
  auto base = qvmedia::obtain<ViEBase>(videoEngine(), "ViEBase", __func__);
  if (!base) return QVMEDIA_NO_INTERFACE;
  QVMedia_trace("Init Video Engine...\n");
  if (base->Init() != 0) {
    const int error = base->LastError();
    QVMedia_trace("Init Video Engine error, error code is %d\n", error);
    return error;
  }
  QVMedia_trace("Init Video Engine...OK\n");
  // Passes the voice handle as it is now, null if audio has not been started. Start audio first
  // when the video engine is to be given a voice engine; the answer of this call becomes the
  // result.
  return base->SetVoiceEngine(voiceEngine());
}

int QVMedia_uninit_video() {
  traceBegin(__func__);
  QVMedia_trace("media_uninit_video called in\n");
  if (!videoEngine()) return QVMEDIA_NO_INTERFACE;
  VideoEngine::Delete(videoEngine());
  QVMedia_trace("media_uninit_video called out\n");
  return 0;
}
