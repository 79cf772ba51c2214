#include <benchmark/benchmark.h>

#include <string>

#include "platform/ui/text_metrics.h"

namespace {

// A chat message's worth of mixed text, wrapped as a message cell wraps it.
void BM_LayoutMixedParagraph(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < state.range(0); ++i) text += "今天天气不错 let's meet at 5-ish 😀 好吗？ ";
  const ui::Font font = ui::Font::system(15);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ui::TextMetrics::layout(text, font, {200, 0}));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LayoutMixedParagraph)->Arg(1)->Arg(16);

void BM_OneLineWidth(benchmark::State& state) {
  const ui::Font font = ui::Font::system(14);
  for (auto _ : state) benchmark::DoNotOptimize(ui::TextMetrics::width("未设置", font));
}
BENCHMARK(BM_OneLineWidth);

}  // namespace
