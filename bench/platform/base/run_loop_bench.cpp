#include <benchmark/benchmark.h>

#include <memory>

#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "platform/base/timer.h"
#include "platform/base/virtual_clock.h"

namespace {

// Posting and draining small tasks on the main loop: the road of every completion.
void BM_PostAndDrain(benchmark::State& state) {
  auto& loop = foundation::RunLoop::main();
  int counter = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) loop.post([&counter] { ++counter; });
    loop.runUntilIdle();
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PostAndDrain);

// A day of a one-second timer on the virtual clock.
void BM_VirtualDayOfTimer(benchmark::State& state) {
  auto clock = std::make_shared<foundation::VirtualClock>(1456797600.0);
  foundation::setClock(clock);
  int fired = 0;
  auto timer = foundation::Timer::scheduled(1, true, [&](foundation::Timer&) { ++fired; });
  for (auto _ : state) clock->advance(86400);
  timer->invalidate();
  foundation::setClock(nullptr);
  state.SetItemsProcessed(fired);
}
BENCHMARK(BM_VirtualDayOfTimer)->Unit(benchmark::kMillisecond);

}  // namespace
