#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

// The partner's info line on a call screen: one centred line of text (distance, price) over a
// round follow button. A tap on the button calls the holder's block with the button's tag.
// Main thread only.
class MessgeView : public ui::View {
  FOUNDATION_CLASS(MessgeView)

 public:
  using Clicked = std::function<void(int tag)>;

  static constexpr double kLabelHeight = 30;
  static constexpr double kButtonSide = 60;
  static constexpr double kLabelFontSize = 14;

  MessgeView() = default;
  MessgeView(ui::Rect frame, Clicked clicked);
  void didInit() override;

  void upDateLabelMessage(const std::string& text);
  void refreashButtonimgName(const std::string& name);

  const std::shared_ptr<ui::Label>& labelMessage() const { return labelMessage_; }
  const std::shared_ptr<ui::Button>& button() const { return button_; }

 private:
  void buttonClicked(ui::Button& sender);

  Clicked clicked_;
  std::shared_ptr<ui::Label> labelMessage_;
  std::shared_ptr<ui::Button> button_;
};
