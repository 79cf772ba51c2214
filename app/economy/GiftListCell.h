#pragma once

#include <memory>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

class GiftItems;

// One received gift, from the layout file "GiftListCell": the sender's round head and name,
// the gift's picture, its name followed by "X" and the count in red, and how long ago it came.
// Main thread only.
class GiftListCell : public ui::TableViewCell {
  FOUNDATION_CLASS(GiftListCell)

 public:
  static constexpr const char* kLayoutName = "GiftListCell";
  static constexpr const char* kIdentifier = "GiftListCell";
  static constexpr double kRowHeight = 70;

  static void registerLayout();

  using ui::TableViewCell::TableViewCell;
  void awakeFromNib() override;

  void setDetail(const GiftItems& gift);

  std::shared_ptr<ui::ImageView> imgHead() const { return imgHead_.lock(); }
  std::shared_ptr<ui::Label> labelName() const { return labelName_.lock(); }
  std::shared_ptr<ui::ImageView> imgGift() const { return imgGift_.lock(); }
  std::shared_ptr<ui::Label> labelGift() const { return labelGift_.lock(); }
  std::shared_ptr<ui::Label> labelTime() const { return labelTime_.lock(); }

 private:
  static std::shared_ptr<GiftListCell> layout();

  std::weak_ptr<ui::ImageView> imgHead_;
  std::weak_ptr<ui::Label> labelName_;
  std::weak_ptr<ui::ImageView> imgGift_;
  std::weak_ptr<ui::Label> labelGift_;
  std::weak_ptr<ui::Label> labelTime_;
};
