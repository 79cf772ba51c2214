#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/account/photos/DDPhotoPageViewController.h"
#include "app/shell/links/PhotoPager.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

class BaseViewController;

// The photo pager a screen opens over itself from thumbnails: the tapped picture flies from its
// thumbnail to the middle in 0.6 s, then the black pages show with a page label; the screen
// that opened it flies the current picture back on a single tap. Main thread only.
class DDPageCtrlViewController : public DDPhotoPageViewController, public PhotoPager {
  FOUNDATION_CLASS(DDPageCtrlViewController)

 public:
  static constexpr double kFlightDuration = 0.6;
  static constexpr double kLabelFontSize = 14;

  // Opens the pager over `controller`'s navigation controller (covering its bar) and has
  // `controller` observe the photos' single tap, on which it closes the pager. `oriFrames` are
  // the thumbnails' rectangles in key-window coordinates as rectangle texts, one per page;
  // `oriImages` their pictures, one per page, or none.
  static std::shared_ptr<DDPageCtrlViewController> showDDPagePhotoWithController(
      BaseViewController& controller, std::vector<std::string> dataArray, std::vector<std::string> oriFrames,
      std::vector<std::shared_ptr<ui::Image>> oriImages, int currentIndex);
  static std::shared_ptr<DDPageCtrlViewController> showDDPagePhotoWithController(BaseViewController& controller,
                                                                                 std::vector<std::string> dataArray,
                                                                                 std::vector<std::string> oriFrames,
                                                                                 int currentIndex);

  void viewDidLoad() override;

  std::shared_ptr<ui::View> pagerView() override { return view(); }
  std::shared_ptr<ui::ViewController> pageViewController() const override { return pageViewController_; }
  const std::shared_ptr<ui::ImageView>& ori_imageView() const override { return oriImageView_; }
  std::string ori_frame() const override;
  const std::shared_ptr<ui::Label>& labelCurrent() const override { return labelCurrent_; }
  const std::vector<std::string>& muArrayData() const { return muArrayData_; }

 protected:
  void createContentPages() override;
  void pageControllerWillTransitionToViewControllers(std::size_t index) override;
  // The page label keeps to the bottom of the turned screen.
  void willAnimateRotation() override;

 private:
  void createPageControl();
  // At the bottom of the screen as it is turned.
  ui::Rect pageLabelFrame() const;
  // The page's thumbnail picture, when thumbnails came with pictures.
  std::shared_ptr<ui::Image> originImage(std::size_t page) const;
  // That picture fitted into this view, centred.
  ui::Rect fittedFrame(const ui::Image& picture);
  std::string pageText(std::size_t page) const;

  std::vector<std::string> muArrayData_;
  std::vector<std::string> originFrames_;
  std::vector<std::shared_ptr<ui::Image>> originImages_;
  std::shared_ptr<ui::ImageView> oriImageView_;
  std::shared_ptr<ui::Label> labelCurrent_;
};
