#pragma once

#include <memory>
#include <vector>

#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"

namespace foundation {
class Object;
}

// The record row of the coin, points, experience and VIP-period lists, from the layout file
// "DetailCell": what, when, and the amount or state. It shows a record by the record's class;
// a record of any other class leaves the row as it was. Main thread only.
class DetailCell : public ui::TableViewCell {
  FOUNDATION_CLASS(DetailCell)

 public:
  static constexpr const char* kLayoutName = "DetailCell";
  static constexpr const char* kIdentifier = "DetailCell";
  static constexpr double kRowHeight = 60;

  // Registers the layout file (economy::registerClasses).
  static void registerLayout();
  // A reused row of the table, else a new one from the layout file.
  static std::shared_ptr<DetailCell> dequeueOrLoad(ui::TableView& table);
  // The row of record lists that give each record a section of its own: record `section`.
  static std::shared_ptr<DetailCell> rowOfSection(ui::TableView& table,
                                                  const std::vector<std::shared_ptr<foundation::Object>>& records,
                                                  int section);

  using ui::TableViewCell::TableViewCell;

  void setDetailModle(const foundation::Object& record);

  std::shared_ptr<ui::Label> labelTitle() const { return labelTitle_.lock(); }
  std::shared_ptr<ui::Label> labelTime() const { return labelTime_.lock(); }
  std::shared_ptr<ui::Label> labelMoney() const { return labelMoney_.lock(); }

 private:
  static std::shared_ptr<DetailCell> layout();
  void showAmount(double amount, bool red);

  std::weak_ptr<ui::Label> labelTitle_;
  std::weak_ptr<ui::Label> labelTime_;
  std::weak_ptr<ui::Label> labelMoney_;
};
