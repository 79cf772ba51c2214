#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A relay on 127.0.0.1 between one app and the communication service, whose link it stalls as
// a slow network does, when a chat message and then a call reach the app: from the first chat
// message the service pushes to the app, nothing goes either way until the call's invite has
// come behind it and `atLeast` has passed (at most `atMost`, should no invite come); then all
// that waited goes on at once. Every other byte passes at once. Each link the app opens gets
// its own link to the service; only the link that carries the message stalls, once.
class StallingRelay {
 public:
  struct Stall {
    std::chrono::milliseconds atLeast{3000};
    std::chrono::milliseconds atMost{30000};
  };
  // What the stall held, once it has ended.
  struct Held {
    bool ended = false;
    bool invite = false;  // the call's invite waited with the message
    double seconds = 0;
    int framesToApp = 0;  // the message's frame and all that came behind it
  };

  // Listens on a port of the system's choosing; null when it cannot.
  static std::unique_ptr<StallingRelay> start(uint16_t servicePort, Stall stall);
  ~StallingRelay();
  StallingRelay(const StallingRelay&) = delete;
  StallingRelay& operator=(const StallingRelay&) = delete;

  uint16_t port() const { return port_; }
  Held held() const;

 private:
  struct Link;
  StallingRelay(int listener, int wakeRead, int wakeWrite, uint16_t port, uint16_t servicePort, Stall stall);

  void run();
  void accept();
  // Reads what the side has; false when it closed or failed.
  bool readFrom(Link& link, bool fromService);
  // Frames the service sent: the stall starts at the message and learns of the invite.
  void takeFramesToApp(Link& link);
  // Writes what may go; false when a side failed.
  bool flush(Link& link);
  bool stalledNow(const Link& link) const;
  void endStallIfDue(Link& link);

  const int listener_;
  const int wakeRead_;
  const int wakeWrite_;
  const uint16_t port_;
  const uint16_t servicePort_;
  const Stall stall_;

  // The relay thread's own.
  std::vector<std::unique_ptr<Link>> links_;
  bool stallUsed_ = false;

  mutable std::mutex heldLock_;  // guards held_
  Held held_;

  std::thread thread_;
};
