#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/nib.h"
#include "platform/ui/table_view.h"

namespace ui {

// A row for the table: one of its reuse queue under `identifier`, else the first object of the
// layout `layoutName` (which sets the reuse identifier itself). Null when neither is a Cell.
template <class Cell>
std::shared_ptr<Cell> reusableOrLoadedCell(TableView& table, const std::string& identifier,
                                           std::string_view layoutName) {
  if (auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCell(identifier))) return cell;
  const auto objects = Nib::load(layoutName);
  return objects.empty() ? nullptr : std::dynamic_pointer_cast<Cell>(objects.front());
}

}  // namespace ui
