#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/table_view_cell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The row of a gift message: a 280 x 100 card centred in the row with the gift's picture, who
// gave it and its name, and the count; the time strip above when the row opens a time group.
// Made from the interface layout "ChatGiftCell" (its first object), whose reuse identifier is
// "ChatGiftCell". Main thread only.
class ChatGiftCell : public ui::TableViewCell {
  FOUNDATION_CLASS(ChatGiftCell)

 public:
  static constexpr const char* kLayoutName = "ChatGiftCell";
  static constexpr double kCardWidth = 280;
  static constexpr double kCardHeight = 100;
  static constexpr double kTimeStripHeight = 20;

  ChatGiftCell();
  // Registers the interface layout; part of the chat's registerClasses() (loadFromNib registers it
  // when missing).
  static void registerLayout();
  // A new cell from the layout.
  static std::shared_ptr<ChatGiftCell> loadFromNib();

  ui::ImageView* imgGift() const { return imgGift_.lock().get(); }
  ui::Label* labelTitle() const { return labelTitle_.lock().get(); }
  ui::Label* labelCount() const { return labelCount_.lock().get(); }
  ui::Label* labelTime() const { return labelTime_.lock().get(); }
  // The count label's parent: the card.
  ui::View* cardView() const;

  // Fills the card from a gift text (giver id, gift name, gift code, count joined by "SPTKEY").
  void setGiftDetails(const std::string& giftText);
  // Shows the time strip above the card; nothing changes when `show` is false.
  void isShowTime(bool show, int64_t milliseconds);
  static std::string getDateDisplayString(int64_t milliseconds);

 private:
  friend struct ChatGiftCellLayout;
  void placeCard(double y);
  std::weak_ptr<ui::ImageView> imgGift_;
  std::weak_ptr<ui::Label> labelTitle_;
  std::weak_ptr<ui::Label> labelCount_;
  std::weak_ptr<ui::Label> labelTime_;
};
