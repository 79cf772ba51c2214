#pragma once

#include <memory>
#include <string>

#include "platform/foundation/text.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"

namespace ui {

class TextView;

class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool shouldBeginEditing(TextView&) { return true; }
  virtual void didBeginEditing(TextView&) {}
  virtual bool shouldEndEditing(TextView&) { return true; }
  virtual void didEndEditing(TextView&) {}
  // `range` in UTF-16 units of the current text.
  virtual bool shouldChangeText(TextView&, foundation::text::Range /*range*/, const std::string& /*replacement*/) {
    return true;
  }
  virtual void didChange(TextView&) {}
};

namespace notify {
// Posted with the text view as sender after each edit by the user.
inline constexpr const char* kTextViewTextDidChange = "TextViewTextDidChangeNotification";
}  // namespace notify

// Several lines of editable text in a scroll view. Editing starts when it becomes first
// responder (if the delegate agrees) and ends when it resigns. Only the user's edits (the test
// driver's typing) ask the delegate and send the editing notices; setText() changes the text
// silently. The text is always UTF-8, as the phone's strings are: each byte set or typed that is
// not becomes U+FFFD. Main thread only.
class TextView : public ScrollView {
  FOUNDATION_CLASS(TextView)

 public:
  explicit TextView(Rect frame = {}) : ScrollView(frame) {}

  const std::string& text() const { return text_; }
  void setText(std::string text);
  // The hint shown while the text is empty (a growing text input's).
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
  Color placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(Color color) { placeholderColor_ = color; }
  const Font& font() const { return font_; }
  void setFont(Font font) { font_ = std::move(font); }
  Color textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = color; }
  EdgeInsets textContainerInset() const { return textContainerInset_; }
  void setTextContainerInset(EdgeInsets insets) { textContainerInset_ = insets; }
  void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { textDelegate_ = std::move(delegate); }
  std::shared_ptr<TextViewDelegate> textDelegate() const { return textDelegate_.lock(); }
  bool isEditing() const { return editing_; }
  // The keyboard's language while this view edits ("zh-Hans" for Chinese input).
  const std::string& inputLanguage() const { return inputLanguage_; }
  // Whether the keyboard is composing text (pinyin not yet turned into characters).
  bool hasMarkedText() const { return marked_; }
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
  // The caret's rectangle in this view's coordinates. The caret stands at the end of the text,
  // where the keyboard edits.
  Rect caretRect() const;

  bool canBecomeFirstResponder() const override { return true; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  // Test side: what the keyboard does.
  // Inserts `characters` at the end in one edit (a paste when longer than one character);
  // false when the delegate refused.
  bool simulateTyping(const std::string& characters);
  bool simulateDeleteBackward();
  void setInputLanguageForTest(std::string language) { inputLanguage_ = std::move(language); }
  // Composition: the composed text goes in like typing and stays marked until committed;
  // committing ends the composition with one more change notice.
  bool simulateMarkedTyping(const std::string& characters);
  void simulateCommitMarked();

 private:
  bool replace(foundation::text::Range range, const std::string& typed);
  void changed();

  std::string text_;
  std::string placeholder_;
  Color placeholderColor_ = Color::white(0.7, 1);
  Font font_ = Font::system(12);
  Color textColor_ = Color::black();
  EdgeInsets textContainerInset_{8, 0, 8, 0};
  std::weak_ptr<TextViewDelegate> textDelegate_;
  bool editing_ = false;
  std::string inputLanguage_ = "en-US";
  bool marked_ = false;
  KeyboardType keyboardType_ = KeyboardType::Default;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
};

}  // namespace ui
