#pragma once

#include <memory>

#include "platform/ui/view_controller.h"

namespace ui {

class Button;
class Label;
class TextView;

// The in-app feedback service's own screen, on which the user writes to the app's makers. The
// stand-in shows the service's title bar (kTitle, and kCloseTitle when shown modally, which
// takes the screen down) over a page to write on; what the service sends is its own business.
// Main thread only.
class FeedbackViewController : public ViewController {
  FOUNDATION_CLASS(FeedbackViewController)

 public:
  static constexpr const char* kTitle = "意见反馈";
  static constexpr const char* kCloseTitle = "关闭";

  // Shown modally, with the service's close button.
  void setModalStyle(bool modal) { modalStyle_ = modal; }
  bool modalStyle() const { return modalStyle_; }

  void viewDidLoad() override;

  // Takes the screen down (the close button).
  void close();

  const std::shared_ptr<Label>& titleLabel() const { return title_; }
  // Null unless shown modally.
  const std::shared_ptr<Button>& closeButton() const { return close_; }

 private:
  bool modalStyle_ = false;
  std::shared_ptr<Label> title_;
  std::shared_ptr<Button> close_;
  std::shared_ptr<TextView> page_;
};

}  // namespace ui
