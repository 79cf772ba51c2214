#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

class AlertView;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void clickedButton(AlertView&, int /*buttonIndex*/) {}
  virtual void willDismiss(AlertView&, int /*buttonIndex*/) {}
  virtual void didDismiss(AlertView&, int /*buttonIndex*/) {}
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

// A modal alert with a title, a message and buttons: the cancel button first (index 0), then
// the others in order. The system keeps a shown alert alive until it is dismissed; it is
// visible from show() to its dismissal. Alerts are not part of any window's tree.
// Main thread only.
class AlertView : public View {
  FOUNDATION_CLASS(AlertView)

 public:
  AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
            std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles);

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::string& message() const { return message_; }
  void setMessage(std::string message) { message_ = std::move(message); }
  std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
  AlertViewStyle alertViewStyle() const { return style_; }
  void setAlertViewStyle(AlertViewStyle style) { style_ = style; }

  int addButton(std::string title);
  int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
  // "" out of range.
  std::string buttonTitle(int index) const;
  // The index of the button with that title, or -1.
  int buttonIndex(std::string_view title) const;
  int cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(int index) { cancelIndex_ = index; }
  int firstOtherButtonIndex() const { return cancelIndex_ == 0 ? (numberOfButtons() > 1 ? 1 : -1) : 0; }

  // Shows the alert; nothing when it is visible already.
  void show();
  // Takes it down as if that button was tapped, without clickedButton.
  void dismiss(int buttonIndex, bool animated);
  bool isVisible() const { return visible_; }

  // The visible alerts, oldest first: the last is the one on top.
  static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

  // Test side: the user taps the button: clickedButton, then the dismissal.
  void simulateClick(int buttonIndex);
  // Test side: forgets every alert on screen without telling anyone (between tests).
  static void resetForTest();

 private:
  std::string title_;
  std::string message_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  std::vector<std::string> buttons_;
  int cancelIndex_ = -1;
  AlertViewStyle style_ = AlertViewStyle::Default;
  bool visible_ = false;
};

}  // namespace ui
