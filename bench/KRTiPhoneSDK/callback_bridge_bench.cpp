#include <benchmark/benchmark.h>

#include <any>
#include <memory>
#include <thread>

#include "KRTiPhoneSDK/QVCallBackBlock.h"
#include "KRTiPhoneSDK/QVCallbackBridge.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/base/run_loop.h"

namespace {

constexpr int kAnswers = 1000;

// Answers from a core thread to their completions on the main loop: the slot's copy, the
// parse queue's worker, the hop to the main loop, the registry look-up and removal. The facade
// runs without a core (none is registered here): the slots are called as the core would.
void BM_AnswersThroughTheBridge(benchmark::State& state) {
  const auto device = QVDevice::sharedInstance();
  const auto registry = QVShareData::sharedInstance();
  const KRTClientCallbacks table = qvClientCallbacks();
  auto& loop = foundation::RunLoop::main();
  int answered = 0;
  for (auto _ : state) {
    const int target = answered + kAnswers;
    for (uint32_t clientNo = 1; clientNo <= kAnswers; ++clientNo) {
      auto record = std::make_shared<QVCallBackBlock>();
      record->setOneObjectCompletion([&answered](const QVError&, const std::any&) { ++answered; });
      registry->setCallback(std::move(record), clientNo);
    }
    std::thread core([&table] {
      for (uint32_t clientNo = 1; clientNo <= kAnswers; ++clientNo) table.onDismissGroup(clientNo, 200);
    });
    while (answered < target) loop.runUntilIdle();
    core.join();
  }
  state.SetItemsProcessed(state.iterations() * kAnswers);
}
BENCHMARK(BM_AnswersThroughTheBridge)->UseRealTime();

}  // namespace
