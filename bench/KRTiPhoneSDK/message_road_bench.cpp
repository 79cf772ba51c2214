// Chat messages through the whole client against the loopback communication service over TCP
// on 127.0.0.1: from the send call to the delivery callback, one message at a time, the account
// writing to itself. BM_CoreMessageToDelivery is the baseline of the same run: the service core
// alone, from its send function to its push callback. The ratio of the two rates is what the
// facade (parse queue, version store, delivery loop, parser, main loop) costs on the road.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVDeviceDelegate.h"
#include "KRTiPhoneSDK/QVLoginInfo.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "platform/base/virtual_clock.h"
#include "platform/foundation/files.h"
#include "platform/foundation/shared.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/servicecore.h"
#include "tests/servicecore/fakes/core_decipher.h"
#include "tests/servicecore/fakes/fake_services.h"
#include "tests/servicecore/loopback/LoopbackCommService.h"
#include "tests/servicecore/loopback/LoopbackService.h"

namespace {

constexpr char kRoadAppId[] = "loopback-app";
constexpr char kRoadAccount[] = "alice";
constexpr char kRoadToken[] = "alice-token";
constexpr int32_t kRoadLan = 5;
// The core's request-rate guard admits 301 requests a minute, and each message makes two (the
// send and the push's confirmation): the clock moves on a minute this often.
constexpr int kRoadMessagesPerMinute = 100;
constexpr auto kRoadWaitLimit = std::chrono::seconds(5);

std::atomic<uint64_t> coreDelivered{0};
std::atomic<uint64_t> coreLogins{0};

// The loopback service, a virtual clock for the guard's minutes, and a sandbox for the
// client's files.
class RoadWorld {
 public:
  RoadWorld()
      : sandbox_(std::filesystem::temp_directory_path() / ("message-road-" + std::to_string(::getpid()))),
        clock_(std::make_shared<foundation::VirtualClock>(1456797600.0)) {
    std::filesystem::create_directories(sandbox_);
    foundation::files::setSandboxRoot(sandbox_.string());
    foundation::setClock(clock_);
    service_ = loopback::LoopbackService::start([] {
      loopback::LoopbackService::Options options;
      options.keepFrames = false;
      return options;
    }());
    loopback::LoopbackCommService::Options options;
    options.decipher = decipherAsCore;  // the facade turns the core's encryption on
    comm_ = std::make_unique<loopback::LoopbackCommService>(*service_, options);
    comm_->addAccount(kRoadAccount, kRoadToken);
    qvcore_set_services({
        [](QVCore& core) { return std::make_unique<FakeCallControl>(core); },
        [](QVCore& core) { return std::make_unique<FakeFileClient>(core); },
    });
    qvcore_set_transport(nullptr);
  }
  ~RoadWorld() {
    KRTClient::resetProcessState();
    service_->close();
    comm_.reset();
    clock_->shutdown();
    foundation::setClock(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(sandbox_, ignored);
  }

  // Points the core at the loopback service.
  void aimCore() {
    KRTClient::setServiceAddr("bench", service_->host(), service_->port(), "127.0.0.1", 1);
    KRTClient::setNetworkType(kRoadLan, 0, "127.0.0.1", "lo", false);
  }
  void nextMinute() { clock_->advance(61); }

 private:
  std::filesystem::path sandbox_;
  std::shared_ptr<foundation::VirtualClock> clock_;
  std::unique_ptr<loopback::LoopbackService> service_;
  std::unique_ptr<loopback::LoopbackCommService> comm_;
};

// Waits (pumping the main loop) until `reached`; false after the limit.
bool pumpMainUntil(const std::function<bool()>& reached) {
  const auto deadline = std::chrono::steady_clock::now() + kRoadWaitLimit;
  auto& loop = foundation::RunLoop::main();
  while (!reached()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (loop.runUntilIdle() == 0) std::this_thread::yield();
  }
  return true;
}

void BM_CoreMessageToDelivery(benchmark::State& state) {
  RoadWorld world;
  KRTClientCallbacks table{};
  table.onConnect = [](uint32_t, int32_t reason, const char*) {
    if (reason == 200) ++coreLogins;
  };
  table.onReceiveMessage = [](uint64_t, const char*) { ++coreDelivered; };
  table.onGetMessageVersion = [](uint64_t* version) { *version = 0; };
  if (KRTClient::initialize(&table) != 0) {
    state.SkipWithError("no core");
    return;
  }
  world.aimCore();
  KRTClient::setEncryptEnabled(true);  // as the facade runs it
  uint32_t clientNo = 0;
  KRTClient::login(&clientNo, kRoadAccount, kRoadToken, kRoadAppId, 2, "imei-bench", kRoadLan, 1, 1, nullptr);
  if (!pumpMainUntil([] { return coreLogins.load() > 0; })) {
    state.SkipWithError("no login");
    return;
  }
  int sinceMinute = 0;
  for (auto _ : state) {
    if (++sinceMinute == kRoadMessagesPerMinute) {
      state.PauseTiming();
      world.nextMinute();
      sinceMinute = 0;
      state.ResumeTiming();
    }
    const uint64_t before = coreDelivered.load();
    if (KRTClient::sendTextMessage(&clientNo, 1, kRoadAccount, "to the delivery callback", nullptr) != 0 ||
        !pumpMainUntil([before] { return coreDelivered.load() > before; })) {
      state.SkipWithError("a message did not come back");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  KRTClient::logout(&clientNo);
  KRTClient::unInitialize();
}
// One run each, of the same length: the facade lives once per process.
constexpr int kRoadIterations = 3000;
BENCHMARK(BM_CoreMessageToDelivery)->Iterations(kRoadIterations)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Counts the facade's deliveries; main thread.
class RoadDelegate : public foundation::Object, public QVDeviceDelegate {
 public:
  void onReceiveMessage(const std::shared_ptr<QVMessage>&) override { ++delivered; }
  uint64_t delivered = 0;
};

void BM_FacadeMessageToDelivery(benchmark::State& state) {
  RoadWorld world;
  const auto device = QVDevice::sharedInstance();
  world.aimCore();
  auto delegate = foundation::make<RoadDelegate>();
  device->setDelegate(delegate);
  auto login = foundation::make<QVLoginInfo>();
  login->setUsername(kRoadAccount);
  login->setAppKey(kRoadAppId);
  login->setAppToken(kRoadToken);
  int64_t loggedIn = 0;
  device->login(login, [&loggedIn](const QVError& error) { loggedIn = error.errorCode(); });
  if (!pumpMainUntil([&] { return loggedIn != 0; }) || loggedIn != 200) {
    state.SkipWithError("no login");
    foundation::Shared<QVDevice>::reset();
    return;
  }
  const auto manager = device->messageManagerImp();
  int sinceMinute = 0;
  for (auto _ : state) {
    if (++sinceMinute == kRoadMessagesPerMinute) {
      state.PauseTiming();
      world.nextMinute();
      sinceMinute = 0;
      state.ResumeTiming();
    }
    auto body = foundation::make<QVTextMessageBody>();
    body->initWithText("to the delivery callback");
    auto message = foundation::make<QVMessage>();
    message->initWithReceiver(kRoadAccount, body);
    const uint64_t before = delegate->delivered;
    manager->sendMessage(message, {}, [](const QVError&, const std::shared_ptr<QVMessage>&) {});
    if (!pumpMainUntil([&] { return delegate->delivered > before; })) {
      state.SkipWithError("a message did not come back");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  foundation::Shared<QVDevice>::reset();
  foundation::RunLoop::main().runUntilIdle();
}
BENCHMARK(BM_FacadeMessageToDelivery)->Iterations(kRoadIterations)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
