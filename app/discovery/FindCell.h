#pragma once

#include <memory>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

// A row of the find tab, from the layout "FindCell": the entry's icon, its title and the red
// "new" dot on the icon's top-right corner. Main thread only.
class FindCell : public ui::TableViewCell {
  FOUNDATION_CLASS(FindCell)

 public:
  static constexpr const char* kLayoutName = "FindCell";
  static constexpr const char* kIdentifier = "FindCell1";
  static constexpr double kDotSide = 9;

  using ui::TableViewCell::TableViewCell;
  static void registerLayout();
  // Lays the dot on the icon's corner.
  void awakeFromNib() override;

  const std::shared_ptr<ui::ImageView>& imgType() const { return imgType_; }
  const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
  const std::shared_ptr<ui::Label>& labelTag() const { return labelTag_; }

 private:
  std::shared_ptr<ui::ImageView> imgType_;
  std::shared_ptr<ui::Label> labelTitle_;
  std::shared_ptr<ui::Label> labelTag_;
};
