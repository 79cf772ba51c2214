// The client's main road against the loopback communication service over TCP on 127.0.0.1:
// from the login call to the first message received, and chat messages to oneself and back
// (send, answer, push) per second.

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/base/clock.h"
#include "platform/base/virtual_clock.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/QVTransport.h"
#include "servicecore/source/servicecore.h"
#include "tests/servicecore/fakes/fake_services.h"
#include "tests/servicecore/loopback/LoopbackCommService.h"
#include "tests/servicecore/loopback/LoopbackService.h"

namespace {

constexpr char kAppId[] = "loopback-app";
constexpr char kAccount[] = "alice";
constexpr char kToken[] = "alice-token";
constexpr int32_t kLan = 5;
// The request-rate guard admits 301 requests a minute: the clock moves on a minute this often.
constexpr int kRequestsPerMinute = 250;
constexpr auto kWaitLimit = std::chrono::seconds(5);

// What the client's callbacks have seen; they run on the core's response thread.
struct Events {
  std::mutex lock;
  std::condition_variable changed;
  uint64_t logins = 0;    // logins answered with 200
  uint64_t received = 0;  // messages pushed to the client
  uint64_t answered = 0;  // send results

  bool waitFor(const std::function<bool()>& reached) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, kWaitLimit, reached);
  }
  void count(uint64_t& counter) {
    {
      std::lock_guard guard(lock);
      ++counter;
    }
    changed.notify_all();
  }
};
Events events;

KRTClientCallbacks clientTable() {
  KRTClientCallbacks table{};
  table.onConnect = [](uint32_t, int32_t reason, const char*) {
    if (reason == 200) events.count(events.logins);
  };
  table.onSendMessage = [](uint32_t, int32_t) { events.count(events.answered); };
  table.onReceiveMessage = [](uint64_t, const char*) { events.count(events.received); };
  table.onGetMessageVersion = [](uint64_t* version) { *version = 0; };
  return table;
}

// The loopback service with the client's account, and the services the core needs around it.
class World {
 public:
  World() : clock_(std::make_shared<foundation::VirtualClock>(1456797600.0)) {
    foundation::setClock(clock_);
    service_ = loopback::LoopbackService::start([] {
      loopback::LoopbackService::Options options;
      options.keepFrames = false;
      return options;
    }());
    comm_ = std::make_unique<loopback::LoopbackCommService>(*service_);
    comm_->addAccount(kAccount, kToken);
    qvcore_set_services({
        [](QVCore& core) { return std::make_unique<FakeCallControl>(core); },
        [](QVCore& core) { return std::make_unique<FakeFileClient>(core); },
    });
    qvcore_set_transport(nullptr);
  }
  ~World() {
    KRTClient::resetProcessState();
    service_->close();
    comm_.reset();
    clock_->shutdown();
    foundation::setClock(nullptr);
  }

  bool startCore() {
    const KRTClientCallbacks table = clientTable();
    if (KRTClient::initialize(&table) != 0) return false;
    KRTClient::setServiceAddr("bench", service_->host(), service_->port(), "127.0.0.1", 1);
    KRTClient::setNetworkType(kLan, 0, "127.0.0.1", "lo", false);
    return true;
  }
  void stopCore() {
    uint32_t clientNo = 0;
    KRTClient::logout(&clientNo);  // unInitialize then has no logout to wait for
    KRTClient::unInitialize();
  }
  bool login() {
    uint64_t before = 0;
    {
      std::lock_guard guard(events.lock);
      before = events.logins;
    }
    uint32_t clientNo = 0;
    if (KRTClient::login(&clientNo, kAccount, kToken, kAppId, 2, "imei-bench", kLan, 1, 1,
                         nullptr) != 0) {
      return false;
    }
    return events.waitFor([&] { return events.logins > before; });
  }
  // A message to oneself, answered and pushed back.
  bool roundTrip() {
    uint64_t received = 0;
    uint64_t answered = 0;
    {
      std::lock_guard guard(events.lock);
      received = events.received;
      answered = events.answered;
    }
    uint32_t clientNo = 0;
    if (KRTClient::sendTextMessage(&clientNo, 1, kAccount, "ping from the bench", nullptr) != 0) {
      return false;
    }
    return events.waitFor([&] { return events.received > received && events.answered > answered; });
  }
  // A new window of the request-rate guard.
  void nextMinute() { clock_->advance(61); }

 private:
  std::shared_ptr<foundation::VirtualClock> clock_;
  std::unique_ptr<loopback::LoopbackService> service_;
  std::unique_ptr<loopback::LoopbackCommService> comm_;
};

// From the login call of a fresh core to its first message back: connect, signed login, the
// login answer, a send and its push.
void BM_LoginToFirstMessage(benchmark::State& state) {
  World world;
  for (auto _ : state) {
    if (!world.startCore()) {
      state.SkipWithError("no core");
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    if (!world.login() || !world.roundTrip()) {
      state.SkipWithError("the road did not complete");
      return;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    world.stopCore();
  }
}
BENCHMARK(BM_LoginToFirstMessage)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Chat messages to oneself over one logged-in link: each iteration is a send, its answer and
// its push. The items per second are message round trips per second.
void BM_MessageRoundTrip(benchmark::State& state) {
  World world;
  if (!world.startCore() || !world.login()) {
    state.SkipWithError("no login");
    return;
  }
  int sinceMinute = 0;
  for (auto _ : state) {
    if (++sinceMinute == kRequestsPerMinute) {
      state.PauseTiming();
      world.nextMinute();
      sinceMinute = 0;
      state.ResumeTiming();
    }
    if (!world.roundTrip()) {
      state.SkipWithError("a message did not come back");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  world.stopCore();
}
BENCHMARK(BM_MessageRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
