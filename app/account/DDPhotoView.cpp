#include "app/account/DDPhotoView.h"

#include "app/shell/BaseViewController.h"
#include "platform/foundation/notification_center.h"

void DDPhotoView::didInit() {
  ui::ImageView::didInit();
  setUserInteractionEnabled(true);
  auto tap = foundation::make<ui::TapGestureRecognizer>();
  tap->addAction([](ui::GestureRecognizer&) {
    foundation::NotificationCenter::defaultCenter().post(kPhotoViewDidRecognizeSingleTapNotification);
  });
  addGestureRecognizer(tap);
}
