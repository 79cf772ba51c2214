#pragma once

#include <functional>
#include <memory>
#include <string>

namespace dispatch {

// A queue of work items. main() runs them on the main run loop; a serial queue runs them one
// at a time in order on a worker thread of its own; global() is one shared serial worker.
//
// In manual mode (the default of screen and facade tests) serial and global queues run
// nothing by themselves: their items wait until the test pumps them with drainManual(),
// which runs them on the test's thread with isMainThread() false, so a hop back to the main
// queue stays a hop.
class Queue {
 public:
  static Queue& main();
  static Queue& global();
  // The label keeps its formatted text, e.g. "parseQueue_fromService_.<account>".
  static std::shared_ptr<Queue> serial(std::string label);

  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;
  // Waits for the worker thread: whoever drops the last reference must not hold a lock that a
  // queued item is waiting for.
  ~Queue();

  const std::string& label() const;
  void async(std::function<void()> work);
  // Runs the work and returns once it ran. On its own queue's thread it runs at once.
  void sync(std::function<void()> work);
  // Enqueues the work after the delay, counted by the main run loop's clock.
  void after(double seconds, std::function<void()> work);

  struct State;

 private:
  explicit Queue(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;  // Null for the main queue.
};

void setManual(bool manual);
bool isManual();
// Runs the waiting items of every serial queue, in queue-creation order, until all are empty.
// Returns how many ran. Does nothing outside manual mode or when called from inside an item.
std::size_t drainManual();
// True while the calling thread runs an item of a manual queue.
bool inManualItem();
// Drops every item still waiting on a serial or global queue (between tests), so that leaving
// manual mode does not run one test's leftovers on a worker after its world is gone.
void resetForTest();

}  // namespace dispatch
