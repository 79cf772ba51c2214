/*
 * Measures a message's text, fits a bubble round it and opens web links on a tap. A layout pass
 * takes text and links from shownText(), styles the label, sizes label and bubble from the
 * measured text and lets placeExtras() add a derived kind's parts before the send state is
 * updated. The links kept in urlMatches_ serve later taps: the tapped point becomes a UTF-16
 * index, which is compared with the link ranges. Row heights are computed without a cell, using
 * the same font, width limit and wrapping.
 */
#include "app/chat/cells/ChatViewTextCell.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/chat/cells/ChatCellEvents.h"
#include "platform/ui/application.h"
#include "platform/ui/attributed_string.h"
#include "platform/ui/color.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_metrics.h"

namespace {

constexpr double kTextBubbleMinHeight = 40;
constexpr double kTextMeasureHeight = 1000;

ui::TextLayoutOptions charWrapping() {
  ui::TextLayoutOptions options;
  options.lineBreakMode = ui::LineBreakMode::CharWrap;
  return options;
}

}  // namespace

ChatViewTextCell::ChatViewTextCell(bool isSender, std::string reuseIdentifier)
    : ChatViewCell(isSender, std::move(reuseIdentifier)) {}

void ChatViewTextCell::didInit() {
  ChatViewCell::didInit();
  const auto bubble = bubbleView().frame().size;
  // This frame is provisional: a layout pass with a message replaces it with one made from the
  // measured text.
  label_ = foundation::make<ui::Label>(
      ui::Rect{{isSender() ? 5.0 : 10.0, 2}, {bubble.width - 15, bubble.height - 6}});
  label_->setNumberOfLines(0);
  label_->setFont(textFont());
  label_->setLineBreakMode(ui::LineBreakMode::CharWrap);
  label_->setBackgroundColor(ui::Color::clear());
  bubbleView().addSubview(label_);
}

ui::Font ChatViewTextCell::textFont() { return ui::Font::system(kTextFontSize); }

ChatBubbleText ChatViewTextCell::shownText() {
  auto body = std::dynamic_pointer_cast<QVTextMessageBody>(displayMessage()->messageBody());
  return ChatBubbleText::ofMessageText(body ? body->text() : std::string());
}

void ChatViewTextCell::layoutSubviews() {
  ChatViewCell::layoutSubviews();
  if (!displayMessage()) return;
  ChatBubbleText text = shownText();
  // Has to be stored before highlightLinksWithIndex() runs, which reads the ranges from here.
  // Replacing the whole list also rids a reused row of its old links.
  urlMatches_ = std::move(text.links);

  ui::TextAttributes whole;
  whole.font = textFont();
  whole.paragraph = std::make_shared<ui::ParagraphStyle>();
  whole.paragraph->lineBreakMode = ui::LineBreakMode::CharWrap;
  // The base style covers the whole text and goes on first; the links' colour and underline are
  // then laid over it.
  text.shown.addAttributes(whole, {0, text.shown.length()});
  label_->setAttributedText(std::move(text.shown));
  highlightLinksWithIndex(kCharacterNotFound);

  const ui::Size measured = ui::TextMetrics::size(text.measured, textFont(), {kMaxTextWidth, kTextMeasureHeight},
                                                  charWrapping());
  // A single short line still gets a label 40 high, and with the 6 points added below a bubble of
  // 46.
  const double labelHeight = std::max(measured.height, kTextBubbleMinHeight);
  const double bubbleWidth = measured.width + 25;
  const ui::Rect portrait = portraitImg().frame();
  ui::Rect bubble = bubbleView().frame();
  if (isSender()) {
    label_->setFrame({{9, 2}, {measured.width, labelHeight}});
    // A text 100 wide gives a bubble of 125 that starts 135 left of the portrait, which leaves a
    // gap of 10.
    bubble = {{portrait.x() - bubbleWidth - 10, bubble.y()}, {bubbleWidth, labelHeight + 6}};
  } else {
    label_->setFrame({{receivedLabelX(), 2}, {measured.width, labelHeight}});
    bubble = {{portrait.x() + portrait.width() + 10, bubble.y()},
              {bubbleWidth + receivedExtraWidth(), labelHeight + 6}};
  }
  bubbleView().setFrame(bubble);
  placeExtras(labelHeight);
  updateMessageSendStatus(displayMessage()->messageState());
}

double ChatViewTextCell::getHightOfCellViewWith(const std::shared_ptr<QVMessageBody>& body) {
  auto textBody = std::dynamic_pointer_cast<QVTextMessageBody>(body);
  return rowHeightOfText(textBody ? textBody->text() : std::string());
}

double ChatViewTextCell::rowHeightOfText(const std::string& text) {
  const double height =
      ui::TextMetrics::size(text, textFont(), {kMaxTextWidth, kTextMeasureHeight}, charWrapping()).height;
  // Heights up to 45 share the fixed 65. Above that the row grows with the text and without a
  // jump, since 45 + 20 is 65 too: a height of 90 gives 110.
  return height > 45 ? height + 20 : 65;
}

void ChatViewTextCell::bubbleViewTapGesture(ui::GestureRecognizer& recognizer) {
  // The event is sent for a tap on a link as well, before the link is looked up and opened.
  sendMessageEvent(bubbleEventName());
  const int64_t index = characterIndexAtPoint(recognizer.locationIn(label_.get()));
  highlightLinksWithIndex(kCharacterNotFound);
  for (const auto& link : urlMatches_) {
    if (isIndex(index, link.range)) {
      ui::Application::shared().openURL(link.url);
      return;
    }
  }
}

int64_t ChatViewTextCell::characterIndexAtPoint(ui::Point point) const {
  const ui::Rect box = label_->bounds();
  if (!box.contains(point)) return kCharacterNotFound;
  const ui::TextBlock block = label_->textLayout(box.size);
  const std::string& text = label_->attributedText() ? label_->attributedText()->text() : label_->text();
  // The lines sit where the label draws them: the block centred vertically.
  double top = box.y() + (box.height() - block.size.height) / 2;
  for (const ui::TextLine& line : block.lines) {
    // Lines are tried from top to bottom, so a point above the current one can't be in a later one
    // and the search ends.
    if (point.y < std::floor(top)) return kCharacterNotFound;
    const double bottom = std::ceil(top + line.height);
    const double x = point.x - box.x();
    // The top is rounded down and the bottom up, so neighbouring lines may overlap by a fraction
    // of a point; the upper line is tested first and wins.
    if (x >= 0 && x <= line.width && point.y <= bottom) {
      size_t index = line.utf16Start;
      double edge = 0;
      const auto clusters =
          foundation::text::composedCharacters(std::string_view(text).substr(line.byteStart, line.byteEnd - line.byteStart));
      for (const auto& cluster : clusters) {
        edge += ui::TextMetrics::advance(cluster, kTextFontSize);
        // With two characters 8 wide each, x = 10 passes the first edge at 8 and stops before the
        // second at 16, so the index is that of the second character.
        if (x < edge) break;
        index += foundation::text::utf16Length(cluster);
      }
      // If the advances add up to no more than x, the loop runs to its end; the result is then
      // capped at the position just past the line's last unit.
      return static_cast<int64_t>(std::min(index, line.utf16Start + line.utf16Length));
    }
    top += line.height;
  }
  return kCharacterNotFound;
}

bool ChatViewTextCell::isIndex(int64_t index, foundation::text::Range range) {
  if (range.location == foundation::text::kNotFound || index < 0) return false;
  const auto at = static_cast<uint64_t>(index);
  // A range at 5 with length 10 matches 6 to 14, but not 5 or 15. kCharacterNotFound lies beyond
  // the range of any real text, so a tap off the text opens nothing.
  return range.location < at && at < range.location + range.length;
}

void ChatViewTextCell::highlightLinksWithIndex(int64_t /*index*/) {
  if (!label_->attributedText() || urlMatches_.empty()) return;
  ui::AttributedString styled = *label_->attributedText();
  ui::TextAttributes link;
  link.color = ui::Color::blue();
  link.underline = true;
  // A range found before the markers were shown may run past the shown text: only its part
  // inside the text is styled.
  for (const auto& match : urlMatches_) styled.addAttributes(link, match.range);
  label_->setAttributedText(std::move(styled));
}

const char* ChatViewTextCell::bubbleEventName() const { return kChatTextCellBubbleViewEvent; }
