#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/PhotoPager.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

class BaseViewController;

// The full-screen photo pager opened from thumbnails. So far it shows the page it was opened
// at, whose single tap closes it through the screen that opened it; paging and loading the
// photos come with the account screens. Main thread only.
class DDPageCtrlViewController : public PhotoPager {
  FOUNDATION_CLASS(DDPageCtrlViewController)

 public:
  // Opens the pager over `controller`'s navigation controller and has `controller` observe
  // the pager's single tap. `oriFrames` are the thumbnails' rectangles in key-window
  // coordinates as rectangle texts, `oriImages` their pictures.
  static std::shared_ptr<DDPageCtrlViewController> showDDPagePhotoWithController(
      BaseViewController& controller, std::vector<std::string> dataArray, std::vector<std::string> oriFrames,
      std::vector<std::shared_ptr<ui::Image>> oriImages, int currentIndex);

  void loadView() override;

  const std::shared_ptr<ui::ViewController>& pageViewController() const override { return pageViewController_; }
  const std::shared_ptr<ui::ImageView>& ori_imageView() const override { return oriImageView_; }
  const std::string& ori_frame() const override { return oriFrame_; }
  const std::shared_ptr<ui::Label>& labelCurrent() const override { return labelCurrent_; }
  const std::vector<std::string>& dataArray() const { return dataArray_; }
  int currentIndex() const { return currentIndex_; }

 private:
  std::vector<std::string> dataArray_;
  std::vector<std::string> oriFrames_;
  std::vector<std::shared_ptr<ui::Image>> oriImages_;
  int currentIndex_ = 0;
  std::shared_ptr<ui::ViewController> pageViewController_;
  std::shared_ptr<ui::ImageView> oriImageView_;
  std::string oriFrame_;
  std::shared_ptr<ui::Label> labelCurrent_;
};
