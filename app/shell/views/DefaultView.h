#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/color.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

// What a list shows while it is empty: a picture, a grey line of text under it and, when a
// button picture is given, a button that runs the block set by btnBottomClicked. Main thread
// only.
class DefaultView : public ui::View {
  FOUNDATION_CLASS(DefaultView)

 public:
  // initWithFrame:imgName:andMessage:buttomImg:; an empty `buttomImg` gives no button.
  DefaultView(ui::Rect frame, std::string imgName, std::string message, std::string buttomImg);
  void didInit() override;

  void btnBottomClicked(std::function<void()> clicked) { clicked_ = std::move(clicked); }
  // Callers may change its text and colour.
  const std::shared_ptr<ui::Label>& labelMessage() const { return labelMessage_; }
  // The button; null without a button picture.
  const std::shared_ptr<ui::Button>& buttonBottom() const { return buttonBottom_; }

  // A centred label in the 14-point system font.
  static std::shared_ptr<ui::Label> labelWithFrame(ui::Rect frame, const std::string& text, ui::Color color);

 private:
  void onBottomClicked();

  std::string imgName_;
  std::string message_;
  std::string buttomImg_;
  std::shared_ptr<ui::Label> labelMessage_;
  std::shared_ptr<ui::Button> buttonBottom_;
  std::function<void()> clicked_;
};
