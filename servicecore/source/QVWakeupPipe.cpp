#include "servicecore/source/QVWakeupPipe.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/base/clock.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

// How long one real wait lasts while a virtual clock runs the process: short enough that a test
// which advances the clock sees the sleeper react at once, long enough not to spin.
constexpr int kVirtualSliceMs = 1;
// What one wake-up reads at most; more left behind only makes the next wait return at once.
constexpr size_t kDrainBytes = 499;

// Milliseconds for poll, rounded up so that a wait never ends before its deadline.
int pollMilliseconds(double seconds) {
  if (seconds <= 0) return 0;
  const double ms = std::ceil(seconds * 1000.0);
  return ms >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(ms);
}

}  // namespace

QVWakeupPipe::QVWakeupPipe(const char* name) : name_(name) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    QV_TRACE("%s pipe,ERR,errno=%d\n", name_, errno);
    return;
  }
  readEnd_ = ends[0];
  writeEnd_ = ends[1];
  // A waker must never block: when the pipe is full the sleeper is awake already.
  fcntl(writeEnd_, F_SETFL, fcntl(writeEnd_, F_GETFL) | O_NONBLOCK);
  fcntl(readEnd_, F_SETFL, fcntl(readEnd_, F_GETFL) | O_NONBLOCK);
}

QVWakeupPipe::~QVWakeupPipe() {
  if (readEnd_ >= 0) close(readEnd_);
  if (writeEnd_ >= 0) close(writeEnd_);
}

int QVWakeupPipe::wake() {
  if (writeEnd_ < 0) return -2;
  QV_TRACE("%s_wakeup \n", name_);
  return static_cast<int>(write(writeEnd_, name_, std::strlen(name_)));
}

int QVWakeupPipe::wait(int32_t seconds, int32_t microseconds) {
  const bool unlimited = seconds == -1 || microseconds == -1;
  return waitLimited(foundation::clock().steadyNow() + seconds + microseconds / 1e6, unlimited);
}

int QVWakeupPipe::waitUntil(double deadline) { return waitLimited(deadline, false); }

int QVWakeupPipe::waitLimited(double deadline, bool unlimited) {
  if (readEnd_ < 0) return -2;
  foundation::Clock& clock = foundation::clock();
  const bool virtualTime = !foundation::usingSystemClock();

  pollfd watched{readEnd_, POLLIN, 0};
  int result = 0;
  for (;;) {
    int timeoutMs = unlimited ? -1 : pollMilliseconds(deadline - clock.steadyNow());
    if (virtualTime && (timeoutMs < 0 || timeoutMs > kVirtualSliceMs)) timeoutMs = kVirtualSliceMs;
    result = poll(&watched, 1, timeoutMs);
    if (result < 0 && errno == EINTR) continue;
    if (result != 0) break;
    // On the system clock the poll itself measured the wait.
    if (!virtualTime || (!unlimited && clock.steadyNow() >= deadline)) break;
  }
  QV_TRACE("%s_select  ret=%d \n", name_, result);
  if (result > 0) drain();
  return result;
}

int QVWakeupPipe::drain() {
  char bytes[kDrainBytes + 1];
  const ssize_t count = read(readEnd_, bytes, kDrainBytes);
  if (count <= 0) return 0;
  bytes[count] = '\0';
  QV_TRACE("%s_select read buf=%s \n", name_, bytes);
  return static_cast<int>(count);
}
