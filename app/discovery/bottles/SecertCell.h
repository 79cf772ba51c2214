#pragma once

#include <memory>

#include "app/discovery/bottles/DriftItems.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

// A row of the user's bottle list, the second object of the layout "SecertCell": head,
// nickname, sex icon, age, one line of the bottle's text, a picture mark when the bottle has a
// picture, and a red dot on the head's corner for an own bottle with something unread. Main
// thread only.
class SecertCell : public ui::TableViewCell {
  FOUNDATION_CLASS(SecertCell)

 public:
  static constexpr const char* kLayoutName = "SecertCell";
  static constexpr const char* kIdentifier = "SecertCell1";
  static constexpr double kRowHeight = 80;
  static constexpr double kDotSide = 9;

  using ui::TableViewCell::TableViewCell;
  static void registerLayout();
  // Rounds the head and puts the hidden dot on its top-right corner.
  void awakeFromNib() override;

  void setBottleList(const DriftItems& item);
  void setUpViewsFrame();

  const std::shared_ptr<ui::ImageView>& imgHead() const { return imgHead_; }
  const std::shared_ptr<ui::Label>& labelName() const { return labelName_; }
  const std::shared_ptr<ui::Label>& labelAge() const { return labelAge_; }
  const std::shared_ptr<ui::Label>& labelContent() const { return labelContent_; }
  const std::shared_ptr<ui::ImageView>& imgSex() const { return imgSex_; }
  const std::shared_ptr<ui::ImageView>& imgContent() const { return imgContent_; }
  const std::shared_ptr<ui::Label>& labelTag() const { return labelTag_; }

 private:
  std::shared_ptr<ui::ImageView> imgHead_;
  std::shared_ptr<ui::Label> labelName_;
  std::shared_ptr<ui::Label> labelAge_;
  std::shared_ptr<ui::Label> labelContent_;
  std::shared_ptr<ui::ImageView> imgSex_;
  std::shared_ptr<ui::ImageView> imgContent_;
  std::shared_ptr<ui::Label> labelTag_;
};
