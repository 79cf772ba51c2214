#include "servicecore/source/tcp/tool_pipes.h"

#include <sys/select.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "servicecore/source/tcp/jpipe.h"
#include "servicecore/source/tcp/tcp_trace.h"

namespace {

constexpr char kTraceFile[] = "tool_pipes";
// What one drain reads; anything left wakes the reader again at once.
constexpr int kDrainBytes = 499;

enum PipeId { kTransportPipe, kRequestPipe, kResponsePipe, kCallPipe, kPipeCount };

struct PipeSpec {
  const char* wakeText;  // the bytes written, without their NUL
  const char* wakeLog;
  const char* selectName;
};
constexpr PipeSpec kSpecs[kPipeCount] = {
    {"w", "_eXosip_wakeup \n", "eXosip_select"},
    {"tool", "tool_wakeup \n", "tool_select"},
    {"tool_1", "tool_1_wakeup \n", "tool_1_select"},
    {"tool_call", "tool_call_wakeup \n", "tool_call_select"},
};

struct WakePipes {
  std::mutex lock;  // serialises making pipes
  std::atomic<jpipe_t*> pipes[kPipeCount] = {};
};

// Never destroyed: threads may wait on the pipes until process end.
WakePipes& wakePipes() {
  static auto* pipes = new WakePipes;
  return *pipes;
}

jpipe_t* ensurePipe(PipeId id) {
  WakePipes& all = wakePipes();
  if (jpipe_t* pipe = all.pipes[id].load(std::memory_order_acquire)) return pipe;
  std::lock_guard guard(all.lock);
  jpipe_t* pipe = all.pipes[id].load(std::memory_order_relaxed);
  if (!pipe) {
    pipe = jpipe();
    all.pipes[id].store(pipe, std::memory_order_release);
  }
  return pipe;
}

int wake(PipeId id) {
  jpipe_t* pipe = ensurePipe(id);
  if (!pipe) return -2;
  const PipeSpec& spec = kSpecs[id];
  TCP_TRACE(kTraceInfo3, "%s", spec.wakeLog);
  int length = 0;
  while (spec.wakeText[length]) ++length;
  return jpipe_write(pipe, spec.wakeText, length);
}

int drain(jpipe_t* pipe, char (&buffer)[kDrainBytes + 1]) {
  const int count = jpipe_read(pipe, buffer, kDrainBytes);
  buffer[count > 0 ? count : 0] = '\0';
  return count;
}

int wait(PipeId id, int seconds, int microseconds) {
  jpipe_t* pipe = ensurePipe(id);
  if (!pipe) return -2;
  const char* name = kSpecs[id].selectName;
  const int descriptor = jpipe_get_read_descr(pipe);
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(descriptor, &readable);
  timeval limit{seconds, microseconds};
  const bool unlimited = seconds == -1 || microseconds == -1;
  const int result =
      select(descriptor + 1, &readable, nullptr, nullptr, unlimited ? nullptr : &limit);
  const int error = errno;
  TCP_TRACE(kTraceInfo3, "%s  ret=%d \n", name, result);
  if (result == -1 && (error == EINTR || error == EAGAIN)) {
    TCP_TRACE(kTraceWarning, "%s error, continue to select \n", name);
  }
  if (result > 0 && FD_ISSET(descriptor, &readable)) {
    char buffer[kDrainBytes + 1];
    drain(pipe, buffer);
    TCP_TRACE(kTraceInfo3, "%s read buf=%s \n", name, buffer);
  }
  return result;
}

}  // namespace

int transport_open_pipes() {
  int result = 0;
  for (int id = 0; id < kPipeCount; ++id) {
    if (!ensurePipe(static_cast<PipeId>(id))) result = -1;
  }
  return result;
}

int _eXosip_wakeup() { return wake(kTransportPipe); }
int tool_wakeup() { return wake(kRequestPipe); }
int tool_1_wakeup() { return wake(kResponsePipe); }
int tool_call_wakeup() { return wake(kCallPipe); }

int tool_select(int seconds, int microseconds) { return wait(kRequestPipe, seconds, microseconds); }
int tool_1_select(int seconds, int microseconds) {
  return wait(kResponsePipe, seconds, microseconds);
}
int tool_call_select(int seconds, int microseconds) {
  return wait(kCallPipe, seconds, microseconds);
}

int eXosip_wakeup_read_descr() { return jpipe_get_read_descr(ensurePipe(kTransportPipe)); }

void eXosip_wakeup_drain() {
  char buffer[kDrainBytes + 1];
  drain(ensurePipe(kTransportPipe), buffer);
}
