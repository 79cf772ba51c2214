#pragma once

#include <memory>
#include <string>

#include "platform/foundation/text.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"

namespace ui {

class GrowingTextView;

class GrowingTextViewDelegate {
 public:
  virtual ~GrowingTextViewDelegate() = default;
  virtual void didBeginEditing(GrowingTextView&) {}
  virtual void didEndEditing(GrowingTextView&) {}
  // `range` in UTF-16 units of the current text.
  virtual bool shouldChangeText(GrowingTextView&, foundation::text::Range /*range*/, const std::string& /*replacement*/) {
    return true;
  }
  // Right before the view takes `height` (its frame's origin stays): the owner makes room.
  virtual void willChangeHeight(GrowingTextView&, double /*height*/) {}
};

// A text input that grows with its text: as high as the content of a text view with as many
// lines as the text takes, from its minimum to its maximum number of lines; beyond the maximum
// the text scrolls to its last line. It holds the text view that edits (`internalTextView`, the
// one that becomes first responder), inset from its edges by the content inset. Every change of
// the text, typed or set, fits the height. Main thread only.
class GrowingTextView : public View, public TextViewDelegate {
  FOUNDATION_CLASS(GrowingTextView)

 public:
  explicit GrowingTextView(Rect frame = {}) : View(frame) {}
  void didInit() override;

  const std::shared_ptr<TextView>& internalTextView() const { return textView_; }
  const std::string& text() const { return textView_->text(); }
  void setText(std::string text);
  void setPlaceholder(std::string placeholder) { textView_->setPlaceholder(std::move(placeholder)); }
  void setReturnKeyType(ReturnKeyType type) { textView_->setReturnKeyType(type); }
  const Font& font() const { return textView_->font(); }
  void setFont(Font font);
  void setContentInset(EdgeInsets insets);
  void setMinNumberOfLines(int lines);
  void setMaxNumberOfLines(int lines);
  void setDelegate(std::weak_ptr<GrowingTextViewDelegate> delegate) { delegate_ = std::move(delegate); }

  bool becomeFirstResponder() override { return textView_->becomeFirstResponder(); }
  bool resignFirstResponder() override { return textView_->resignFirstResponder(); }
  bool isFirstResponder() const override { return textView_->isFirstResponder(); }
  void layoutSubviews() override;

  // The internal text view's editing, passed on.
  void didBeginEditing(TextView&) override;
  void didEndEditing(TextView&) override;
  bool shouldChangeText(TextView&, foundation::text::Range range, const std::string& replacement) override;
  void didChange(TextView&) override { refreshHeight(); }

 private:
  // How many lines the text takes (one when empty).
  int numberOfLines() const;
  // The height of `lines` lines of text with the text container's insets.
  double textHeight(int lines) const;
  // The height for `lines` lines of text, within the minimum and the maximum.
  double heightForLines(int lines) const;
  double lineWrapWidth() const;
  void placeTextView();
  void refreshHeight();

  std::shared_ptr<TextView> textView_;
  std::weak_ptr<GrowingTextViewDelegate> delegate_;
  EdgeInsets contentInset_;
  int minLines_ = 1;
  int maxLines_ = 3;
};

}  // namespace ui
