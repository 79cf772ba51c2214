#pragma once

#include <memory>
#include <string>

#include "app/discovery/bottles/DriftDetailsMD.h"
#include "app/shell/screens/BaseViewController.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

// One message of a bottle conversation as a chat bubble, from the layout "SecertDetailCell":
// the bottle as thrown (sent side: the thrower's head on the left, text and an optional
// picture) or the catcher's reply (received side: the catcher's head on the right, text only).
// The bubble is W - 110 wide. A tap on a loaded picture opens the photo viewer of `weakCtrl`.
// Main thread only.
class SecertDetailCell : public ui::TableViewCell {
  FOUNDATION_CLASS(SecertDetailCell)

 public:
  static constexpr const char* kLayoutName = "SecertDetailCell";
  static constexpr const char* kIdentifier = "SecertDetailCell";
  static constexpr double kHeadSide = 60;
  static constexpr double kLineSpacing = 3.6;
  static constexpr double kFontSize = 14;
  static constexpr double kPictureRatio = 0.618;
  static constexpr double kMinimumHeight = 80;

  using ui::TableViewCell::TableViewCell;
  static void registerLayout();
  // Rounds the head and the bubble and lets the picture take taps.
  void awakeFromNib() override;

  void setDriftDetails(const DriftDetailsMD& details, bool isSend);
  void setUpViewFramesWithIsSend(bool isSend);
  // The row's height for a message; the side does not change it.
  static double cellHeightWithContent(const std::string& content, const std::string& headImg, bool isSend);
  void tapImgClicked();

  const std::shared_ptr<ui::ImageView>& imgHead() const { return imgHead_; }
  const std::shared_ptr<ui::Label>& labelContent() const { return labelContent_; }
  const std::shared_ptr<ui::ImageView>& imgContent() const { return imgContent_; }
  const std::shared_ptr<ui::ImageView>& imgGuide() const { return imgGuide_; }
  // The bubble: the text's superview.
  const std::shared_ptr<ui::View>& viewBubble() const { return viewBubble_; }
  std::shared_ptr<BaseViewController> weakCtrl() const { return weakCtrl_.lock(); }
  void setWeakCtrl(std::weak_ptr<BaseViewController> ctrl) { weakCtrl_ = std::move(ctrl); }
  const std::string& ulrImg() const { return ulrImg_; }

 private:
  std::shared_ptr<ui::ImageView> imgHead_;
  std::shared_ptr<ui::Label> labelContent_;
  std::shared_ptr<ui::ImageView> imgContent_;
  std::shared_ptr<ui::ImageView> imgGuide_;
  std::shared_ptr<ui::View> viewBubble_;
  std::weak_ptr<BaseViewController> weakCtrl_;
  std::string ulrImg_;
};
