#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "servicecore/source/QVprotobuf/login/MsgLite.pb.h"
#include "tests/servicecore/loopback/LoopbackLink.h"

namespace loopback {

// How the service answers a client heartbeat (two zero bytes).
enum class HeartbeatAnswer { kNone, kOneByte, kTwoBytes };

// One frame a client sent, in arrival order.
struct ReceivedFrame {
  uint64_t link = 0;
  std::string frame;  // the whole frame, varint length included
  bool decoded = false;
  MsgLiteInner envelope;  // when decoded
};

// What has happened so far, for the tests' waits.
struct LoopbackCounts {
  std::size_t linksAccepted = 0;
  std::size_t linksOpen = 0;
  std::size_t linksClosedByPeer = 0;
  std::size_t frames = 0;
  std::size_t heartbeats = 0;
};

// A stand-in for the communication service's connector on 127.0.0.1, for tests and benchmarks.
// It accepts the client's TCP links, reads frames and envelopes, answers heartbeats and runs a
// handler per envelope type. Everything runs on the service's own thread; the public methods may
// be called from any thread, and those that act on links finish on the service thread before
// they return. Every wait is bounded.
class LoopbackService {
 public:
  struct Options {
    uint16_t port = 0;  // 0: an ephemeral port
    HeartbeatAnswer heartbeatAnswer = HeartbeatAnswer::kTwoBytes;
    int receiveBufferBytes = 0;  // SO_RCVBUF of the links when above 0
    bool keepFrames = true;      // record every frame (frames()); off for long runs
  };
  // Runs on the service thread; the link lives for the length of the call.
  using Handler = std::function<void(LoopbackLink& link, const MsgLiteInner& request)>;

  static constexpr uint64_t kNewestLink = 0;
  // For what must come: generous, as a loaded two-core machine under ThreadSanitizer can take
  // seconds over a large frame. A wait for what must not come passes a short bound of its own.
  static constexpr std::chrono::milliseconds kDefaultWait{30'000};

  // Listens and starts the service thread; null when the port cannot be had.
  static std::unique_ptr<LoopbackService> start(Options options);
  static std::unique_ptr<LoopbackService> start() { return start(Options{}); }
  ~LoopbackService();
  LoopbackService(const LoopbackService&) = delete;
  LoopbackService& operator=(const LoopbackService&) = delete;

  const char* host() const { return "127.0.0.1"; }
  uint16_t port() const { return port_; }

  // The handler table. A type without a handler goes to the fallback; without one it is only
  // recorded.
  void on(uint32_t type, Handler handler);
  void onOtherTypes(Handler handler);
  // Scripted answer: every request of `type` gets `errorCode` and the frame of `inner`.
  void answer(uint32_t type, uint32_t errorCode,
              std::shared_ptr<const google::protobuf::MessageLite> inner = nullptr);

  // Acting on a link (kNewestLink: the newest open one). False when there is no such link.
  // Handlers may call them for other links; a handler ends its own link with hangUp().
  bool push(const MsgLiteInner& envelope, uint64_t link = kNewestLink);
  bool sendRaw(std::string bytes, uint64_t link = kNewestLink);
  bool dropLink(uint64_t link = kNewestLink);
  // Runs fn with the link on the service thread.
  bool withLink(uint64_t link, const std::function<void(LoopbackLink&)>& fn);

  void setHeartbeatAnswer(HeartbeatAnswer answer);
  // While off, the service leaves what clients send in the system's buffers.
  void setReading(bool reading);

  // Stops the thread and closes every link (also done by the destructor).
  void close();

  LoopbackCounts counts() const;
  std::vector<ReceivedFrame> frames() const;
  // Waits until the counts satisfy `condition`: false when the time ran out first.
  bool waitFor(const std::function<bool(const LoopbackCounts&)>& condition,
               std::chrono::milliseconds timeout = kDefaultWait) const;

 private:
  LoopbackService(int listener, int wakeRead, int wakeWrite, uint16_t port, Options options);

  void run();
  void acceptLinks();
  void serviceLink(LoopbackLink& link, short events);
  void takeItems(LoopbackLink& link);
  void dispatch(LoopbackLink& link, const MsgLiteInner& request);
  void closeLink(uint64_t id, bool byPeer);
  LoopbackLink* findLink(uint64_t id);
  // Runs fn on the service thread and waits for it (at once when called from a handler): false
  // when the service has stopped.
  bool runOnServiceThread(std::function<void()> fn);
  void wake();
  void changed();  // under stateLock_

  const int listener_;
  const int wakeRead_;
  const int wakeWrite_;
  const uint16_t port_;
  const Options options_;

  // The service thread's own.
  std::map<uint64_t, std::unique_ptr<LoopbackLink>> links_;
  uint64_t nextLinkId_ = 1;

  mutable std::mutex stateLock_;  // guards what follows
  mutable std::condition_variable stateChanged_;
  std::map<uint32_t, Handler> handlers_;
  Handler otherTypes_;
  HeartbeatAnswer heartbeatAnswer_;
  bool reading_ = true;
  bool stopping_ = false;
  std::deque<std::function<void()>> commands_;
  LoopbackCounts counts_;
  std::vector<ReceivedFrame> frames_;

  std::atomic<std::thread::id> serviceThread_{};
  std::thread thread_;
};

// What a stand-in's handlers reach it through, so that it may go before or after the service:
// once ended (first thing in the stand-in's destructor), they do nothing. Ending waits for a
// handler that is running.
class HandlerGuard {
 public:
  // `handler`, run only while the guard has not ended.
  LoopbackService::Handler operator()(LoopbackService::Handler handler) const;
  void end();

 private:
  struct State {
    std::mutex lock;  // held while a handler runs
    bool ended = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace loopback
