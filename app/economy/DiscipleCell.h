#pragma once

#include <memory>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"

class HomeUsers;

// One apprentice row, from the layout file "DiscipleCell": the head picture (rounded), the
// nickname with the sex icon right of it, and the commission text. Main thread only.
class DiscipleCell : public ui::TableViewCell {
  FOUNDATION_CLASS(DiscipleCell)

 public:
  static constexpr const char* kLayoutName = "DiscipleCell";
  static constexpr const char* kIdentifier = "DiscipleCell";
  static constexpr double kRowHeight = 60;

  static void registerLayout();
  // A reused row of the table, else a new one from the layout file.
  static std::shared_ptr<DiscipleCell> dequeueOrLoad(ui::TableView& table);

  using ui::TableViewCell::TableViewCell;

  void awakeFromNib();
  void setDetails(const HomeUsers& user);

  std::shared_ptr<ui::ImageView> imgHead() const { return imgHead_.lock(); }
  std::shared_ptr<ui::ImageView> imgSex() const { return imgSex_.lock(); }
  std::shared_ptr<ui::Label> labelName() const { return labelName_.lock(); }
  std::shared_ptr<ui::Label> labelMoney() const { return labelMoney_.lock(); }

 private:
  static std::shared_ptr<DiscipleCell> layout();

  std::weak_ptr<ui::ImageView> imgHead_;
  std::weak_ptr<ui::ImageView> imgSex_;
  std::weak_ptr<ui::Label> labelName_;
  std::weak_ptr<ui::Label> labelMoney_;
};
