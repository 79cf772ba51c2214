/*
 * Implements editing for a scrolling text view of several lines, with the caret placed by a full
 * layout of the text. Focus changes ask the delegate, flip editing_, post the keyboard notice and
 * then inform the delegate. Simulated typing and deleting go through replace(), which asks the
 * delegate, splices the text and reports through changed(). Committing a composition calls
 * changed() directly, because the text is already in place.
 */
#include "platform/ui/text_view.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_metrics.h"

namespace ui {

namespace {

// Uses the same names and the same height and duration keys as the text field's notices, so one
// observer can handle both.
void postTextViewKeyboardNotice(const char* name) {
  foundation::NotificationCenter::defaultCenter().post(
      name, {}, foundation::Value{{"height", Screen::kKeyboardHeight}, {"duration", notify::kKeyboardSlideDuration}});
}

}  // namespace

void TextView::setText(std::string text) {
  text_ = foundation::text::validUtf8(text);
  setNeedsDisplay();
}

Rect TextView::caretRect() const {
  constexpr double kCaretWidth = 2;
  const EdgeInsets inset = textContainerInset_;
  const double width = bounds().width() - inset.left - inset.right;
  // A height of 0 means unlimited, so no line is dropped and the last one is really the end of the
  // text.
  const TextBlock block = TextMetrics::layout(text_, font_, {width, 0});
  double top = inset.top;
  double x = inset.left;
  double height = font_.lineHeight();
  // Empty text lays out to no lines, which leaves the caret at the inset's corner, one line of the
  // font high.
  if (!block.lines.empty()) {
    // Adds up all lines but the last. With a top inset of 8 and three lines of 14, the caret's top
    // is 8 + 28 = 36.
    for (std::size_t i = 0; i + 1 < block.lines.size(); ++i) top += block.lines[i].height;
    x += block.lines.back().width;
    if (block.lines.back().height > 0) height = block.lines.back().height;
  }
  return {x, top, kCaretWidth, height};
}

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  // Holds the view through the callbacks below, any of which may drop its last outside owner.
  auto keepAlive = self<TextView>();
  if (auto delegate = textDelegate_.lock(); delegate && !delegate->shouldBeginEditing(*this)) return false;
  if (!ScrollView::becomeFirstResponder()) return false;
  editing_ = true;
  postTextViewKeyboardNotice(notify::kKeyboardWillShow);
  // Locked anew rather than kept from above, since the delegate may have been replaced or released
  // during the notice.
  if (auto delegate = textDelegate_.lock()) delegate->didBeginEditing(*this);
  return true;
}

bool TextView::resignFirstResponder() {
  if (!editing_) return ScrollView::resignFirstResponder();
  auto keepAlive = self<TextView>();
  if (auto delegate = textDelegate_.lock(); delegate && !delegate->shouldEndEditing(*this)) return false;
  // Cleared before the base class resigns, so a nested call does not ask the delegate or post the
  // notice a second time.
  editing_ = false;
  ScrollView::resignFirstResponder();
  postTextViewKeyboardNotice(notify::kKeyboardWillHide);
  if (auto delegate = textDelegate_.lock()) delegate->didEndEditing(*this);
  return true;
}

bool TextView::replace(foundation::text::Range range, const std::string& typed) {
  // What is typed or pasted arrives as text: each byte that is not UTF-8 as U+FFFD.
  const std::string replacement = foundation::text::validUtf8(typed);
  auto keepAlive = self<TextView>();
  if (auto delegate = textDelegate_.lock(); delegate && !delegate->shouldChangeText(*this, range, replacement)) {
    return false;
  }
  // The range counts UTF-16 units of the old text, and the part it covers is left out. In "abc",
  // {3, 0} appends and {2, 1} replaces the "c".
  text_ = foundation::text::utf16Substr(text_, 0, range.location) + replacement +
          foundation::text::utf16Substr(text_, range.end());
  setNeedsDisplay();
  changed();
  return true;
}

// Posts the notice before telling the delegate. It takes its own reference to the view because
// simulateCommitMarked() calls it without holding one.
void TextView::changed() {
  auto keepAlive = self<TextView>();
  foundation::NotificationCenter::defaultCenter().post(notify::kTextViewTextDidChange, {}, {}, keepAlive);
  if (auto delegate = textDelegate_.lock()) delegate->didChange(*this);
}

bool TextView::simulateTyping(const std::string& characters) {
  return replace({foundation::text::utf16Length(text_), 0}, characters);
}

bool TextView::simulateDeleteBackward() {
  const auto characters = foundation::text::composedCharacters(text_);
  if (characters.empty()) return false;
  // Measures the whole last composed character, so an accent goes together with its base letter.
  const size_t last = foundation::text::utf16Length(characters.back());
  const size_t length = foundation::text::utf16Length(text_);
  return replace({length - last, last}, "");
}

bool TextView::simulateMarkedTyping(const std::string& characters) {
  const bool wasMarked = marked_;
  // Set ahead of the edit so that listeners called from changed() find the text marked; undone if
  // the delegate refuses.
  marked_ = true;
  const bool typed = simulateTyping(characters);
  if (!typed) marked_ = wasMarked;
  return typed;
}

void TextView::simulateCommitMarked() {
  if (!marked_) return;
  // Cleared first, so listeners see the composition as finished. The delegate is not asked, as no
  // text changes.
  marked_ = false;
  changed();
}

}  // namespace ui
