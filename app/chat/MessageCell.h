#pragma once

#include <memory>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

// A conversation row laid out in the layout file "MessageCell": head image, sex icon, name and
// a line of detail. No screen of the app makes or fills it. Main thread only.
class MessageCell : public ui::TableViewCell {
  FOUNDATION_CLASS(MessageCell)

 public:
  static constexpr const char* kLayoutName = "MessageCell";
  static constexpr double kRowHeight = 80;

  static void registerLayout();
  // The cell of the layout file.
  static std::shared_ptr<MessageCell> load();

  using ui::TableViewCell::TableViewCell;
  // Rounds the head image's corners.
  void awakeFromNib() override;

  std::shared_ptr<ui::ImageView> imgHead() const { return imgHead_.lock(); }
  std::shared_ptr<ui::ImageView> imgSex() const { return imgSex_.lock(); }
  std::shared_ptr<ui::Label> labelName() const { return labelName_.lock(); }
  std::shared_ptr<ui::Label> labelDetail() const { return labelDetail_.lock(); }

 private:
  static std::shared_ptr<MessageCell> layout();

  std::weak_ptr<ui::ImageView> imgHead_;
  std::weak_ptr<ui::ImageView> imgSex_;
  std::weak_ptr<ui::Label> labelName_;
  std::weak_ptr<ui::Label> labelDetail_;
};
