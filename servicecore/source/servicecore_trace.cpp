#include "servicecore/source/servicecore_trace.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/base/clock.h"

namespace {

constexpr std::size_t kLineBuffer = 2048;
constexpr std::size_t kPathMax = 512;
constexpr char kMediaTraceName[] = "qvmediaConsole.log";

struct TraceState {
  std::string filePath;  // empty: none stored
  FILE* file = nullptr;
  QVLogUploadSettings logUpload;
  std::string mediaTracePath = std::string("./") + kMediaTraceName;
};

// Never destroyed, so that a thread still printing at process exit finds a valid lock.
std::mutex& traceLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
TraceState& state() {
  static auto* traceState = new TraceState;
  return *traceState;
}

std::atomic<bool> traceOn{false};
std::atomic<int32_t> traceLevel{0};
std::atomic<QVTraceLineCallback> lineCallback{nullptr};

bool isNonEmpty(const char* text) { return text && *text; }

void closeFileLocked() {
  if (state().file) std::fclose(state().file);
  state().file = nullptr;
}

void printLine(const char* file, int line, const char* format, va_list args) {
  std::lock_guard lock(traceLock());
  const auto micros = std::llround(foundation::clock().now() * 1e6);
  const auto seconds = static_cast<time_t>(micros / 1000000);
  const int millis = static_cast<int>(micros % 1000000 / 1000);
  tm local{};
  if (!localtime_r(&seconds, &local)) return;

  if (!file) file = "";
  const char* slash = std::strrchr(file, '/');
  const char* base = slash ? slash + 1 : file;
  char text[kLineBuffer];
  int prefix = std::snprintf(text, sizeof text, "%02d%02d %02d:%02d:%02d %03d <%s:%-4i> ",
                             local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                             local.tm_sec, millis, base, line);
  if (prefix < 0) return;
  if (prefix > kTraceLineMax) prefix = kTraceLineMax;
  // Room for the message and its NUL: the line ends at most at kTraceLineMax characters.
  std::vsnprintf(text + prefix, kTraceLineMax + 1 - prefix, format, args);

  std::printf("%s\n", text);
  if (auto callback = lineCallback.load()) callback(0, text);
  if (FILE* out = state().file) {
    std::fprintf(out, "%s\n", text);
    std::fflush(out);
  }
}

}  // namespace

void qv_trace_print(const char* file, int line, const char* format, ...) {
  if (!traceOn.load(std::memory_order_acquire)) return;
  va_list args;
  va_start(args, format);
  printLine(file, line, format, args);
  va_end(args);
}

void qv_transport_print(const char* file, int line, int /*level*/, const char* format,
                        va_list args) {
  if (!traceOn.load(std::memory_order_acquire)) return;
  char message[kLineBuffer] = {};
  std::vsnprintf(message, sizeof message, format, args);
  qv_trace_print(file, line, "%s\n", message);
}

void qv_trace_set_line_callback(QVTraceLineCallback callback) { lineCallback.store(callback); }

bool qv_trace_enabled() { return traceOn.load(std::memory_order_acquire); }
int32_t qv_trace_level() { return traceLevel.load(); }

void qv_trace_file_open() {
  if (!qv_trace_enabled()) return;
  std::lock_guard lock(traceLock());
  closeFileLocked();
  const std::string& path = state().filePath;
  if (path.empty()) return;
  state().file = std::fopen(path.c_str(), "ab");
  if (!state().file) state().file = std::fopen(path.c_str(), "wb");
}

void qv_trace_file_close() {
  std::lock_guard lock(traceLock());
  state().filePath.clear();
  closeFileLocked();
}

void qv_trace_file_detach() {
  std::lock_guard lock(traceLock());
  closeFileLocked();
}

bool qv_trace_file_is_open() {
  std::lock_guard lock(traceLock());
  return state().file != nullptr;
}

std::string qv_trace_file_path() {
  std::lock_guard lock(traceLock());
  return state().filePath;
}

QVLogUploadSettings qv_log_upload_settings() {
  std::lock_guard lock(traceLock());
  return state().logUpload;
}

void qv_set_log_upload_schedule(int32_t policy, int64_t deadline) {
  std::lock_guard lock(traceLock());
  state().logUpload.policy = policy;
  state().logUpload.deadline = deadline;
}

std::string qv_media_trace_path() {
  std::lock_guard lock(traceLock());
  return state().mediaTracePath;
}

void qv_trace_configure(bool enable, const char* logPath, int32_t level, const char* logPath2,
                        const char* logPath3, int32_t policy, int64_t timeOutStamp) {
  traceOn.store(enable, std::memory_order_release);
  traceLevel.store(level);
  {
    std::lock_guard lock(traceLock());
    state().logUpload.policy = policy;
  }
  if (!enable) {
    qv_trace_file_close();
    return;
  }
  {
    std::lock_guard lock(traceLock());
    TraceState& trace = state();
    if (isNonEmpty(logPath)) {
      trace.filePath.assign(logPath, strnlen(logPath, kPathMax));
      trace.logUpload.logFiles[0] = logPath;
    }
    if (isNonEmpty(logPath2)) trace.logUpload.logFiles[1] = logPath2;
    if (isNonEmpty(logPath3)) trace.logUpload.logFiles[2] = logPath3;
    trace.logUpload.deadline = timeOutStamp;
  }
  qv_trace_file_open();
  if (isNonEmpty(logPath)) {
    const char* slash = std::strrchr(logPath, '/');
    std::string directory = slash ? std::string(logPath, slash + 1) : std::string("./");
    std::lock_guard lock(traceLock());
    state().mediaTracePath = directory + kMediaTraceName;
  }
}

const char* qv_trace_secret(const char* secret) { return isNonEmpty(secret) ? "******" : ""; }

void qv_trace_reset() {
  traceOn.store(false);
  traceLevel.store(0);
  lineCallback.store(nullptr);
  std::lock_guard lock(traceLock());
  closeFileLocked();
  state() = TraceState{};
}
