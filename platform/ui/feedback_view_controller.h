#pragma once

#include "platform/ui/view_controller.h"

namespace ui {

// The in-app feedback service's own screen, on which the user writes to the app's makers. The
// stand-in shows an empty page; what the service sends is its own business. Main thread only.
class FeedbackViewController : public ViewController {
  FOUNDATION_CLASS(FeedbackViewController)

 public:
  // Shown modally, with the service's close button.
  void setModalStyle(bool modal) { modalStyle_ = modal; }
  bool modalStyle() const { return modalStyle_; }

 private:
  bool modalStyle_ = false;
};

}  // namespace ui
