#include "platform/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace foundation {
namespace {

std::mutex& logMutex() {
  static std::mutex mutex;
  return mutex;
}

// Never destroyed: threads still running at exit may log.
LogSink& sink() {
  static auto* const installed = new LogSink;
  return *installed;
}

// Owned by the log; null while the lines go to standard error.
std::FILE*& logFile() {
  static std::FILE* file = nullptr;
  return file;
}

}  // namespace

void logText(std::string_view line) {
  LogSink current;
  {
    std::lock_guard lock(logMutex());
    std::FILE* out = logFile() ? logFile() : stderr;
    std::fprintf(out, "%.*s\n", static_cast<int>(line.size()), line.data());
    // Each line reaches the file before anything else can happen, a crash included.
    std::fflush(out);
    current = sink();
  }
  if (current) current(line);
}

void logf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
  va_end(args);
  logText(line);
}

bool setLogFile(const std::string& path) {
  std::FILE* opened = nullptr;
  if (!path.empty()) {
    opened = std::fopen(path.c_str(), "a");
    if (!opened) return false;
  }
  std::lock_guard lock(logMutex());
  if (logFile()) std::fclose(logFile());
  logFile() = opened;
  return true;
}

void setLogSink(LogSink installed) {
  std::lock_guard lock(logMutex());
  sink() = std::move(installed);
}

}  // namespace foundation
