#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/text.h"
#include "platform/ui/control.h"
#include "platform/ui/font.h"

namespace ui {

class TextField;

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool shouldBeginEditing(TextField&) { return true; }
  virtual void didBeginEditing(TextField&) {}
  virtual bool shouldEndEditing(TextField&) { return true; }
  virtual void didEndEditing(TextField&) {}
  // `range` in UTF-16 units of the current text.
  virtual bool shouldChangeCharacters(TextField&, foundation::text::Range /*range*/, const std::string& /*replacement*/) {
    return true;
  }
  virtual bool shouldClear(TextField&) { return true; }
  virtual bool shouldReturn(TextField&) { return true; }
};

enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, EmailAddress, DecimalPad };
enum class ReturnKeyType { Default, Go, Next, Done, Search, Send };
enum class TextBorderStyle { None, Line, Bezel, RoundedRect };

namespace notify {
// Posted with the field as sender after each edit by the user.
inline constexpr const char* kTextFieldTextDidChange = "TextFieldTextDidChangeNotification";
// The keyboard comes up when a field begins editing and goes when it ends; userInfo
// {"height": the keyboard's height, "duration": seconds of its slide}.
inline constexpr const char* kKeyboardWillShow = "KeyboardWillShowNotification";
inline constexpr const char* kKeyboardWillHide = "KeyboardWillHideNotification";
inline constexpr double kKeyboardSlideDuration = 0.25;
}  // namespace notify

// One line of editable text. Editing starts when it becomes first responder (if the delegate
// agrees) and ends when it resigns. Only the user's edits (the test driver's typing) ask the
// delegate and send the editing events; setText() changes the text silently. The text is always
// UTF-8, as the phone's strings are: each byte set or typed that is not becomes U+FFFD. Main
// thread only.
class TextField : public Control {
  FOUNDATION_CLASS(TextField)

 public:
  explicit TextField(Rect frame = {});

  const std::string& text() const { return text_; }
  void setText(std::string text);
  // The text as the screen shows it: a dot per character while the entry is secure.
  std::string shownText() const;
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
  Color placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(Color color) { placeholderColor_ = color; }
  const Font& font() const { return font_; }
  void setFont(Font font) { font_ = std::move(font); }
  Color textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = color; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure) { secure_ = secure; }
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
  TextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TextBorderStyle style) { borderStyle_ = style; }
  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  bool isEditing() const { return editing_; }
  // The keyboard's language while this field edits ("zh-Hans" for Chinese input).
  const std::string& inputLanguage() const { return inputLanguage_; }
  // Whether the keyboard is composing text (pinyin not yet turned into characters).
  bool hasMarkedText() const { return marked_; }
  // The caret's rectangle in this field's coordinates: after the last character shown (a dot
  // per character while the entry is secure), one line of the font high, centred vertically,
  // and kept inside the field once the text is wider than it.
  Rect caretRect() const;

  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  // Test side: what the keyboard does.
  // Inserts `characters` at the end; false when the delegate refused.
  bool simulateTyping(const std::string& characters);
  // Deletes the last character; false when refused or empty.
  bool simulateDeleteBackward();
  // The return key: true when the delegate's shouldReturn agreed.
  bool simulateReturn();
  void setInputLanguageForTest(std::string language) { inputLanguage_ = std::move(language); }
  // Composition: the composed text goes in at the end like typing and stays marked until
  // committed; committing ends the composition with one more change notice.
  bool simulateMarkedTyping(const std::string& characters);
  void simulateCommitMarked();

 private:
  bool replace(foundation::text::Range range, const std::string& typed);

  std::string text_;
  std::string placeholder_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  Color placeholderColor_ = Color::white(0.7, 1);
  bool secure_ = false;
  KeyboardType keyboardType_ = KeyboardType::Default;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  TextBorderStyle borderStyle_ = TextBorderStyle::None;
  std::weak_ptr<TextFieldDelegate> delegate_;
  bool editing_ = false;
  std::string inputLanguage_ = "en-US";
  bool marked_ = false;
};

}  // namespace ui
