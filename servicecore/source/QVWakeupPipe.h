#pragma once

#include <cstdint>

// A wake-up pipe: one thread sleeps in wait() until another calls wake() or the time runs out.
// The core's long-lived threads (the service manager's request and response threads, the call
// event thread, the transport's loop) each sleep on one, so that queuing work wakes them at once
// while an idle thread costs nothing.
//
// The wait is measured on the process clock's steady reading, which a change of the system's
// time does not move. On the system clock it is one select; on a test's virtual clock it selects
// in short real slices and ends once the virtual deadline has passed, so tests move hours of
// idle time by advancing the clock.
//
// Thread safety: any thread may wake; one thread at a time waits. The pipe lives as long as its
// owner, so neither side ever meets a closed descriptor.
class QVWakeupPipe {
 public:
  // `name` prefixes the trace lines ("tool" gives "tool_select  ret=1") and is the bytes a wake
  // writes. Not owned: a string literal.
  explicit QVWakeupPipe(const char* name);
  QVWakeupPipe(const QVWakeupPipe&) = delete;
  QVWakeupPipe& operator=(const QVWakeupPipe&) = delete;
  ~QVWakeupPipe();

  // The result of the write: the bytes written, -1 when it failed (a full pipe loses the wake,
  // which does no harm: the reader is awake already), -2 when the pipe could not be made.
  int wake();

  // Waits until woken or until seconds + microseconds have passed; -1 in either waits without
  // limit. Returns > 0 when woken (the pending wake bytes are drained), 0 at the time limit, -1
  // when select failed, -2 when the pipe could not be made.
  int wait(int32_t seconds, int32_t microseconds);
  // The same until the clock's steady reading (Clock::steadyNow) reaches `deadline`, for a
  // sleeper that reckoned its deadline before it got here: a clock that moved meanwhile does not
  // move the deadline.
  int waitUntil(double deadline);

  // For a thread that waits on the pipe together with other descriptors (the transport's loop):
  // the read end to add to its own select, -1 when the pipe could not be made; and the drain
  // once select found it readable, which returns the bytes read.
  int readDescriptor() const { return readEnd_; }
  int drain();

 private:
  int waitLimited(double deadline, bool unlimited);

  const char* name_;
  int readEnd_ = -1;
  int writeEnd_ = -1;
};
