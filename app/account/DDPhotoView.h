#pragma once

#include "platform/ui/image_view.h"

// One photo page of the photo pager: a single tap on it posts
// "PhotoViewDidRecognizeSingleTapNotification". Main thread only.
class DDPhotoView : public ui::ImageView {
  FOUNDATION_CLASS(DDPhotoView)

 public:
  using ui::ImageView::ImageView;
  void didInit() override;
};
