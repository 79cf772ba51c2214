#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "demo/appserver/ServerExchange.h"

namespace demo {

// A request held back by ScriptedReplies::holdNext until the test lets it go. Thread-safe.
class HeldRequest {
 public:
  // A held request goes on by itself after this long, so that a test that forgets it ends.
  static constexpr double kMaximumHoldSeconds = 10;

  // Lets the request go on to its answer.
  void release();
  // Waits (real time) until the request has arrived; false after `seconds`.
  bool waitArrived(double seconds = 5);

  // The server's side.
  void arriveAndWait();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool arrived_ = false;
  bool released_ = false;
};

// What a test says about the next requests of a path, ahead of the handler's own answer: hold
// the next one until released, or answer it with a scripted reply. Thread-safe.
class ScriptedReplies {
 public:
  // The next request of the path gets this reply instead of its own.
  void scriptNext(const std::string& path, ServerReply reply);
  // The next request of the path waits for release() before it is answered.
  std::shared_ptr<HeldRequest> holdNext(const std::string& path);

  // The server's side, at each request of the path: waits while it is held, then gives the
  // scripted reply, or none when the handler answers itself.
  std::optional<ServerReply> take(const std::string& path);

 private:
  std::mutex mutex_;
  std::map<std::string, std::deque<ServerReply>> scripted_;
  std::map<std::string, std::deque<std::shared_ptr<HeldRequest>>> held_;
};

}  // namespace demo
