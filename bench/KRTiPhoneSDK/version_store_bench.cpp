// The version store's look-up of the first run to fetch, and its noting of a version notice, which
// hold the store's lock (and with it the parse queue, and the main thread when the app goes to the
// background) while they run.
// Measured where a block of messages lies far above the last one delivered and the stretch below
// it was crossed and given up: the block fetched by the walk down from its newest message, and the
// same block pushed, whose versions the look-up then records a page at a time until it has passed
// them. Its time must grow with the block, not with its square.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"
#include "platform/foundation/files.h"

namespace {

constexpr uint64_t kFar = uint64_t{1} << 40;
constexpr uint64_t kDelivered = 5;
constexpr std::size_t kRun = 10;

std::unique_ptr<QVMsgVersionDBManager> openStore(int64_t block) {
  const auto sandbox = std::filesystem::temp_directory_path() / ("version-store-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(sandbox);
  std::filesystem::create_directories(sandbox);
  foundation::files::setSandboxRoot(sandbox.string());
  auto store = std::make_unique<QVMsgVersionDBManager>();
  store->openDatabaseWithUserName("bench#" + std::to_string(block));
  return store;
}

// The gap a login answer naming the block's newest opens, less the stretch below the block, given
// up by the crossing: what is still to record then runs from the block's first message.
void crossTheStretchBelow(QVMsgVersionDBManager& store, uint64_t top) {
  store.deleteAllInvalidMessage();
  store.insertIntervalBVerIncludeEVer(kDelivered, top);
}

void giveUpBelowTheBlock(QVMsgVersionDBManager& store) { store.giveUpVersions(kDelivered + 1, kFar); }

void lookUp(benchmark::State& state, QVMsgVersionDBManager& store) {
  const auto run = store.firstUnsyncRun([](uint64_t) { return false; }, kRun);
  if (!run.empty()) state.SkipWithError("the block holds nothing to fetch");
  benchmark::DoNotOptimize(run);
}

// The walk down asks the block ten at a time from its newest message, and each answer brings them.
void BM_LookUpAfterACrossing(benchmark::State& state) {
  const int64_t block = state.range(0);
  const uint64_t top = kFar + static_cast<uint64_t>(block);
  const auto store = openStore(block);
  store->holdWrites([] {});  // one transaction for the whole walk
  crossTheStretchBelow(*store, top);
  for (uint64_t last = top; last > kFar; last -= kRun) {
    for (const uint64_t version : store->unsyncBetween(last - (kRun - 1), last, kRun)) {
      store->insertIncomingMessageVer(version, 0, "{}");
    }
  }
  giveUpBelowTheBlock(*store);
  store->holdWrites(nullptr);
  for (auto _ : state) lookUp(state, *store);
}
BENCHMARK(BM_LookUpAfterACrossing)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Pushed one by one, each opening the gap up to the one before it: what is still to record runs
// through the block, and the look-up passes it a page at a time.
void BM_LookUpAfterABurstOfPushes(benchmark::State& state) {
  const int64_t block = state.range(0);
  const uint64_t top = kFar + static_cast<uint64_t>(block);
  const auto store = openStore(block);
  store->holdWrites([] {});
  for (uint64_t version = kFar + 1; version <= top; ++version) store->insertIncomingMessageVer(version, 0, "{}");
  store->holdWrites(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    crossTheStretchBelow(*store, top);
    giveUpBelowTheBlock(*store);
    state.ResumeTiming();
    lookUp(state, *store);
  }
  state.SetItemsProcessed(state.iterations() * block);
}
// A version notice holds the store's lock while it notes the version said to exist (and writes it
// at once): measured with as many such versions kept as a storm of notices far apart leaves, well
// below the cap and at it, where each new one puts one out. The time must not grow with the count.
void BM_NoticeHoldsTheLock(benchmark::State& state) {
  const auto kept = static_cast<uint64_t>(state.range(0));
  const auto store = openStore(static_cast<int64_t>(kept) + 1);
  store->holdWrites([] {});
  constexpr uint64_t kApart = 1'000'000;
  uint64_t version = kDelivered;
  for (uint64_t i = 0; i < kept; ++i) store->noteVersionExists(version += kApart);
  for (auto _ : state) store->noteVersionExists(version += kApart);
  state.counters["kept"] = static_cast<double>(store->knownRangeCount());
}
BENCHMARK(BM_NoticeHoldsTheLock)
    ->Arg(1000)
    ->Arg(QVMsgVersionDBManager::kKnownVersionsMax)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

// Each block's file is built once: as many look-ups of each as make about a second.
BENCHMARK(BM_LookUpAfterABurstOfPushes)->Arg(10000)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookUpAfterABurstOfPushes)->Arg(100000)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookUpAfterABurstOfPushes)->Arg(1000000)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
