#include "servicecore/source/common.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/base/clock.h"
#include "servicecore/source/servicecore_trace.h"

QVThread CreateWorkerThread(void* argument, void* (*start)(void*), int32_t /*priority*/) {
  QV_TRACE("CreateWorkerThread\n");
  QVThread thread{};
  const int error = pthread_create(&thread, nullptr, start, argument);
  if (error != 0) {
    char text[128];
    QV_TRACE("CreateWorkerThread,pthread_create,err=%d,can't create thread: %s\n", error,
             strerror_r(error, text, sizeof text));
    return QVThread{};
  }
  return thread;
}

int JoinWorkerThread(QVThread thread) {
  if (thread == QVThread{}) return 0;
  // A thread stopping its own owner cannot wait for itself: it is let go, so that its end
  // still frees it (a failed self-join would leave it joinable for ever).
  if (pthread_equal(thread, pthread_self())) return pthread_detach(thread);
  return pthread_join(thread, nullptr);
}

int MutexInit(QVMutex* mutex) { return pthread_mutex_init(mutex, nullptr); }
int MutexDestroy(QVMutex* mutex) { return pthread_mutex_destroy(mutex); }
int MutexLock(QVMutex* mutex) { return pthread_mutex_lock(mutex); }
int MutexUnlock(QVMutex* mutex) { return pthread_mutex_unlock(mutex); }

int SleepMicroseconds(int32_t microseconds) {
  auto& clock = foundation::clock();
  return clock.sleepUntil(clock.now() + microseconds / 1e6) ? 0 : -1;
}

int64_t GetTimeSeconds() { return static_cast<int64_t>(std::floor(foundation::clock().now())); }

int64_t GetSteadySeconds() { return static_cast<int64_t>(std::floor(foundation::clock().steadyNow())); }

uint64_t GetTimeOfDayMs(TimeOfDay* split) {
  // Whole microseconds, rounded: the clock's double cannot hold every microsecond exactly.
  const auto total = static_cast<int64_t>(std::llround(foundation::clock().now() * 1e6));
  const int64_t seconds = total / 1000000;
  const int64_t micros = total % 1000000;
  if (split) {
    split->seconds = static_cast<int32_t>(static_cast<uint32_t>(seconds));
    split->microseconds = static_cast<int32_t>(micros);
  }
  return static_cast<uint64_t>(seconds) * 1000 + static_cast<uint64_t>(micros) / 1000;
}

void GetTimeStampText(char* buffer) {
  const auto now = static_cast<time_t>(GetTimeSeconds());
  tm local{};
  localtime_r(&now, &local);
  // Formatted in full first: the caller's 15 bytes hold the first 14 characters.
  char text[80];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::memcpy(buffer, text, 14);
  buffer[14] = '\0';
}

char* GetFileBaseName(char* destination, const char* path, std::size_t length) {
  const char* slash = std::strrchr(path, '/');
  return std::strncpy(destination, slash ? slash + 1 : path, length);
}

std::string CopyLimited(const char* text, std::size_t max) {
  if (!text) return {};
  return std::string(text, strnlen(text, max));
}
