#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/chat/cells/ChatBubbleText.h"
#include "app/chat/cells/ChatViewCell.h"
#include "platform/foundation/links.h"
#include "platform/foundation/text.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"

// A web link found in a shown text: its stretch in UTF-16 units and where it leads.
using ChatTextLink = foundation::text::Link;

// The bubble of a text message: system markers become a red "view" tail, web links are blue,
// underlined and open on a tap inside them. Also the base of the call-record bubble.
class ChatViewTextCell : public ChatViewCell {
  FOUNDATION_CLASS(ChatViewTextCell)

 public:
  static constexpr int64_t kCharacterNotFound = INT64_MAX;
  static constexpr double kTextFontSize = 15;
  static constexpr double kMaxTextWidth = 180;

  ChatViewTextCell(bool isSender, std::string reuseIdentifier);
  void didInit() override;

  ui::Label& label() { return *label_; }
  const std::vector<ChatTextLink>& urlMatches() const { return urlMatches_; }

  void layoutSubviews() override;
  static double getHightOfCellViewWith(const std::shared_ptr<QVMessageBody>& body);

  void bubbleViewTapGesture(ui::GestureRecognizer& recognizer) override;
  // The UTF-16 index of the character under a point given in the label's coordinates, or
  // kCharacterNotFound.
  int64_t characterIndexAtPoint(ui::Point point) const;
  // True when the index lies inside the range after its first character.
  static bool isIndex(int64_t index, foundation::text::Range range);
  // Colours every found link blue and underlines it.
  void highlightLinksWithIndex(int64_t index);

 protected:
  // The kind's event name, text and label offset; the call record overrides them.
  virtual const char* bubbleEventName() const;
  virtual ChatBubbleText shownText();
  virtual double receivedLabelX() const { return 16; }
  virtual double receivedExtraWidth() const { return 0; }
  // Places the parts the kind adds, once H (the label height) is known.
  virtual void placeExtras(double /*labelHeight*/) {}
  static ui::Font textFont();
  // The row height for a stored text, measured as it is stored.
  static double rowHeightOfText(const std::string& text);

 private:
  std::shared_ptr<ui::Label> label_;
  std::vector<ChatTextLink> urlMatches_;
};
