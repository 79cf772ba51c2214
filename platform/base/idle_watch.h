#pragma once

namespace foundation {

// A descriptor a run loop's thread may wait on whenever the loop has nothing to do. Meant for
// work whose outcome is handed to that loop anyway (network replies for the main loop): when
// the reply wakes the loop's own thread, it is handled there at once, instead of waking
// another thread that only wakes the loop in turn.
//
// The loop calls these on its own thread, with none of its locks held: beginIdleWait when it
// starts waiting, onIdleReadable each time the descriptor is readable (the loop waits on
// while that posts nothing to it), endIdleWait when the wait is over.
class IdleWatch {
 public:
  virtual ~IdleWatch() = default;

  // A descriptor to wait on for reading, or -1 for none this time (then neither of the
  // others is called for this wait).
  virtual int beginIdleWait() = 0;
  virtual void onIdleReadable() = 0;
  virtual void endIdleWait() = 0;

 protected:
  IdleWatch() = default;
  IdleWatch(const IdleWatch&) = default;
  IdleWatch& operator=(const IdleWatch&) = default;
};

}  // namespace foundation
