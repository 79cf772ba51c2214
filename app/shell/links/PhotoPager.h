#pragma once

#include <memory>
#include <string>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

// The full-screen photo pager a base screen opens from thumbnails and closes on a single tap of
// a photo. The account screens build it (DDPageCtrlViewController); these are the parts the base
// screen moves when it closes the pager. Main thread only.
class PhotoPager {
 public:
  virtual ~PhotoPager() = default;
  // The pager's own view, laid over the screen's navigation controller.
  virtual std::shared_ptr<ui::View> pagerView() = 0;
  // The pages, faded out.
  virtual std::shared_ptr<ui::ViewController> pageViewController() const = 0;
  // The current page's thumbnail picture, moved back onto its thumbnail.
  virtual const std::shared_ptr<ui::ImageView>& ori_imageView() const = 0;
  // The current page's thumbnail rectangle text, in key-window coordinates.
  virtual std::string ori_frame() const = 0;
  // The page number, hidden.
  virtual const std::shared_ptr<ui::Label>& labelCurrent() const = 0;
};
