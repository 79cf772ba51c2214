#include <benchmark/benchmark.h>

#include <memory>

#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

namespace {

struct Rows : ui::TableViewDataSource {
  int numberOfRows(ui::TableView&, int) override { return 1000; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override {
    auto cell = table.dequeueReusableCell("row");
    if (!cell) cell = foundation::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
    cell->textLabel().setText(std::to_string(path.row));
    return cell;
  }
};

// Scrolling a long list one screen at a time: cells leave for the pool and come back.
void BM_ScrollTableByScreens(benchmark::State& state) {
  auto rows = std::make_shared<Rows>();
  auto table = foundation::make<ui::TableView>(ui::Rect{0, 0, 320, 568});
  table->setDataSource(rows);
  table->reloadData();
  double offset = 0;
  for (auto _ : state) {
    offset = offset + 568 > 44000 - 568 ? 0 : offset + 568;
    table->setContentOffset({0, offset});
    table->layoutIfNeeded();
  }
}
BENCHMARK(BM_ScrollTableByScreens);

}  // namespace
