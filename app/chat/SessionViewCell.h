#pragma once

#include <memory>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

// A row of the conversation list, 80 high: head image with the unread badge on its top-right
// corner, name with the sex icon after it, the summary under it, the time on the right and the
// no-push mark of a muted group. Main thread only.
class SessionViewCell : public ui::TableViewCell {
  FOUNDATION_CLASS(SessionViewCell)

 public:
  static constexpr const char* kIdentifier = "sessionCellidentifier";
  static constexpr double kHeight = 80;
  static constexpr double kNameFontSize = 17;

  using ui::TableViewCell::TableViewCell;
  void didInit() override;

  // Fits the name label to its text and puts the sex icon after it.
  void setNowFrame();

  const std::shared_ptr<ui::ImageView>& portraitImg() const { return portraitImg_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<ui::Label>& unReadLabel() const { return unReadLabel_; }
  const std::shared_ptr<ui::Label>& dateLabel() const { return dateLabel_; }
  const std::shared_ptr<ui::ImageView>& noPushImg() const { return noPushImg_; }
  const std::shared_ptr<ui::ImageView>& imgSex() const { return imgSex_; }
  void setImgSex(std::shared_ptr<ui::ImageView> view) { imgSex_ = std::move(view); }

 private:
  std::shared_ptr<ui::ImageView> portraitImg_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> contentLabel_;
  std::shared_ptr<ui::Label> unReadLabel_;
  std::shared_ptr<ui::Label> dateLabel_;
  std::shared_ptr<ui::ImageView> noPushImg_;
  std::shared_ptr<ui::ImageView> imgSex_;
};
