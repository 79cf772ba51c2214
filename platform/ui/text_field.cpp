/*
 * Implements the editing life of a one-line field and the edits a test driver makes in it.
 * Becoming or resigning first responder asks the delegate first, then flips editing_, posts the
 * keyboard notice, tells the delegate and last sends the control event. Typing, composing and
 * deleting turn into a UTF-16 range and pass through replace(), the one place here where the
 * delegate can veto an edit. setText() skips that path and only redraws.
 */
#include "platform/ui/text_field.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_metrics.h"

#include <algorithm>

namespace ui {

namespace {

void postKeyboardNotice(const char* name) {
  foundation::NotificationCenter::defaultCenter().post(
      name, {}, foundation::Value{{"height", Screen::kKeyboardHeight}, {"duration", notify::kKeyboardSlideDuration}});
}

}  // namespace

TextField::TextField(Rect frame) : Control(frame) {}

void TextField::setText(std::string text) {
  text_ = foundation::text::validUtf8(text);
  setNeedsDisplay();
}

// Counts composed characters, not bytes or code points, so "e" followed by a combining accent
// shows one dot. caretRect() measures this string, which keeps the caret next to the dots in a
// secure field.
std::string TextField::shownText() const {
  if (!secure_) return text_;
  std::string dots;
  for (std::size_t i = foundation::text::composedCharacters(text_).size(); i > 0; --i) dots += "\u2022";
  return dots;
}

Rect TextField::caretRect() const {
  constexpr double kCaretWidth = 2;
  const double textWidth = TextMetrics::width(shownText(), font_);
  // The inner max keeps x at 0 or more in a field narrower than the caret. In a field 100 wide,
  // text 130 wide puts the caret at 98.
  const double x = std::min(textWidth, std::max(0.0, bounds().width() - kCaretWidth));
  const double height = font_.lineHeight();
  return {x, (bounds().height() - height) / 2, kCaretWidth, height};
}

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  // Delegate calls, notices and actions can release the field's last outside owner, so this
  // reference holds it until the method returns.
  auto keepAlive = self<TextField>();
  if (auto delegate = delegate_.lock(); delegate && !delegate->shouldBeginEditing(*this)) return false;
  if (!Control::becomeFirstResponder()) return false;
  editing_ = true;
  postKeyboardNotice(notify::kKeyboardWillShow);
  if (auto delegate = delegate_.lock()) delegate->didBeginEditing(*this);
  sendActions(ControlEvent::EditingDidBegin);
  return true;
}

bool TextField::resignFirstResponder() {
  if (!editing_) return Control::resignFirstResponder();
  auto keepAlive = self<TextField>();
  if (auto delegate = delegate_.lock(); delegate && !delegate->shouldEndEditing(*this)) return false;
  // Cleared before the base class resigns, so isEditing() is already false for whoever runs from
  // here on, and a nested resign takes the early return above instead of asking the delegate
  // again.
  editing_ = false;
  Control::resignFirstResponder();
  postKeyboardNotice(notify::kKeyboardWillHide);
  if (auto delegate = delegate_.lock()) delegate->didEndEditing(*this);
  sendActions(ControlEvent::EditingDidEnd);
  return true;
}

bool TextField::replace(foundation::text::Range range, const std::string& typed) {
  // What is typed or pasted arrives as text: each byte that is not UTF-8 as U+FFFD.
  const std::string replacement = foundation::text::validUtf8(typed);
  auto keepAlive = self<TextField>();
  if (auto delegate = delegate_.lock(); delegate && !delegate->shouldChangeCharacters(*this, range, replacement)) {
    return false;
  }
  // Both cuts read the old text_ before the assignment. With "abc", range {2, 1} and an empty
  // replacement the result is "ab".
  text_ = foundation::text::utf16Substr(text_, 0, range.location) + replacement +
          foundation::text::utf16Substr(text_, range.end());
  setNeedsDisplay();
  sendActions(ControlEvent::EditingChanged);
  foundation::NotificationCenter::defaultCenter().post(notify::kTextFieldTextDidChange, {}, {}, keepAlive);
  return true;
}

bool TextField::simulateTyping(const std::string& characters) {
  return replace({foundation::text::utf16Length(text_), 0}, characters);
}

bool TextField::simulateMarkedTyping(const std::string& characters) {
  const bool wasMarked = marked_;
  // Set before the edit because replace() notifies listeners, and they must already see
  // hasMarkedText() as true. A refusal puts the former value back, so an earlier composition stays
  // marked.
  marked_ = true;
  const bool typed = simulateTyping(characters);
  if (!typed) marked_ = wasMarked;
  return typed;
}

void TextField::simulateCommitMarked() {
  if (!marked_) return;
  marked_ = false;
  auto keepAlive = self<TextField>();
  sendActions(ControlEvent::EditingChanged);
  foundation::NotificationCenter::defaultCenter().post(notify::kTextFieldTextDidChange, {}, {}, keepAlive);
}

bool TextField::simulateDeleteBackward() {
  const auto characters = foundation::text::composedCharacters(text_);
  if (characters.empty()) return false;
  // The range covers the whole last composed character. For "a" plus an emoji of two UTF-16 units,
  // length is 3 and last is 2, so {1, 2} goes and no half of a surrogate pair is left.
  const size_t last = foundation::text::utf16Length(characters.back());
  const size_t length = foundation::text::utf16Length(text_);
  return replace({length - last, last}, "");
}

bool TextField::simulateReturn() {
  auto keepAlive = self<TextField>();
  auto delegate = delegate_.lock();
  // Having no delegate counts as agreement. The method itself does not end editing; it only sends
  // the event.
  const bool agreed = !delegate || delegate->shouldReturn(*this);
  if (agreed) sendActions(ControlEvent::EditingDidEndOnExit);
  return agreed;
}

}  // namespace ui
