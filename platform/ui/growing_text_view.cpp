#include "platform/ui/growing_text_view.h"

#include <algorithm>

#include "platform/ui/text_metrics.h"

namespace ui {

void GrowingTextView::didInit() {
  View::didInit();
  textView_ = foundation::make<TextView>(bounds().inset(contentInset_));
  textView_->setDelegate(weakSelf<GrowingTextView>());
  addSubview(textView_);
}

void GrowingTextView::setText(std::string text) {
  textView_->setText(std::move(text));
  refreshHeight();
}

void GrowingTextView::setFont(Font font) {
  textView_->setFont(std::move(font));
  refreshHeight();
}

void GrowingTextView::setContentInset(EdgeInsets insets) {
  contentInset_ = insets;
  refreshHeight();
}

void GrowingTextView::setMinNumberOfLines(int lines) {
  minLines_ = std::max(1, lines);
  refreshHeight();
}

void GrowingTextView::setMaxNumberOfLines(int lines) {
  maxLines_ = std::max(1, lines);
  refreshHeight();
}

double GrowingTextView::lineWrapWidth() const {
  const EdgeInsets container = textView_->textContainerInset();
  return bounds().inset(contentInset_).width() - container.left - container.right;
}

int GrowingTextView::numberOfLines() const {
  if (text().empty()) return 1;
  const auto lines = TextMetrics::layout(text(), font(), {lineWrapWidth(), 0}).lines.size();
  return std::max(1, static_cast<int>(lines));
}

double GrowingTextView::textHeight(int lines) const {
  const EdgeInsets container = textView_->textContainerInset();
  return container.top + container.bottom + lines * font().lineHeight();
}

double GrowingTextView::heightForLines(int lines) const {
  return textHeight(std::clamp(lines, minLines_, std::max(minLines_, maxLines_)));
}

void GrowingTextView::layoutSubviews() {
  View::layoutSubviews();
  placeTextView();
}

void GrowingTextView::placeTextView() {
  const Rect inner = bounds().inset(contentInset_);
  if (textView_->frame() != inner) textView_->setFrame(inner);
}

void GrowingTextView::refreshHeight() {
  auto keepAlive = self<GrowingTextView>();
  placeTextView();
  const int lines = numberOfLines();
  const double height = heightForLines(lines);
  if (height != frame().height()) {
    if (auto delegate = delegate_.lock()) delegate->willChangeHeight(*this, height);
    Rect grown = frame();
    grown.size.height = height;
    setFrame(grown);
    placeTextView();
  }
  // Past the maximum the text scrolls so that its last line shows.
  const double contentHeight = textHeight(lines);
  textView_->setContentSize({textView_->bounds().width(), contentHeight});
  const double hidden = lines > maxLines_ ? contentHeight - textView_->bounds().height() : 0;
  textView_->setContentOffset({0, std::max(0.0, hidden)});
}

void GrowingTextView::didBeginEditing(TextView&) {
  if (auto delegate = delegate_.lock()) delegate->didBeginEditing(*this);
}

void GrowingTextView::didEndEditing(TextView&) {
  if (auto delegate = delegate_.lock()) delegate->didEndEditing(*this);
}

bool GrowingTextView::shouldChangeText(TextView&, foundation::text::Range range, const std::string& replacement) {
  auto delegate = delegate_.lock();
  return !delegate || delegate->shouldChangeText(*this, range, replacement);
}

}  // namespace ui
