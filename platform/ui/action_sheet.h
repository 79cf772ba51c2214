#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

class ActionSheet;

class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void clickedButton(ActionSheet&, int /*buttonIndex*/) {}
  virtual void didDismiss(ActionSheet&, int /*buttonIndex*/) {}
};

// A list of choices that rises from the bottom of a view: the destructive button first, then
// the others in order, then the cancel button. Its owner keeps it; it is visible from
// showInView() until a button is tapped, it is hidden, or its view is gone. Main thread only.
class ActionSheet : public View {
  FOUNDATION_CLASS(ActionSheet)

 public:
  ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
              std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles);

  const std::string& title() const { return title_; }
  std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
  int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
  // "" out of range.
  std::string buttonTitle(int index) const;
  // The index of the button with that title, or -1.
  int buttonIndex(std::string_view title) const;
  // -1 without one.
  int cancelButtonIndex() const { return cancelIndex_; }
  int destructiveButtonIndex() const { return destructiveIndex_; }

  // Shows the sheet over the view; nothing when it is up already.
  void showInView(View& view);
  // Takes the sheet down without telling the delegate.
  void hide();
  bool isVisible() const { return host_.lock() != nullptr; }
  // The view it was last shown in, while it is up.
  std::shared_ptr<View> host() const { return host_.lock(); }
  // The sheets up now, oldest first (the last one is on top).
  static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();

  // Test side: the user taps the button: clickedButton, the sheet goes, then didDismiss.
  void simulateClick(int buttonIndex);

 private:
  std::string title_;
  std::weak_ptr<ActionSheetDelegate> delegate_;
  std::vector<std::string> buttons_;
  int cancelIndex_ = -1;
  int destructiveIndex_ = -1;
  std::weak_ptr<View> host_;
};

}  // namespace ui
