#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/table_view_cell.h"

namespace ui {
class Button;
class Control;
class ImageView;
class Label;
}  // namespace ui

// The row of a gift message: a 280 x 100 card centred in the row with the gift's picture, who
// gave it and its name, and the count; the time strip above when the row opens a time group. A
// gift the user sent that failed to go out shows the failure mark left of the card, as a bubble
// does.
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
  void didInit() override;
  // Registers the interface layout; part of the chat's registerClasses() (loadFromNib registers it
  // when missing).
  static void registerLayout();
  // A new cell from the layout.
  static std::shared_ptr<ChatGiftCell> loadFromNib();

  ui::ImageView* imgGift() const { return imgGift_.lock().get(); }
  ui::Label* labelTitle() const { return labelTitle_.lock().get(); }
  ui::Label* labelCount() const { return labelCount_.lock().get(); }
  ui::Label* labelTime() const { return labelTime_.lock().get(); }
  ui::Button* failureMark() const { return failureMark_.get(); }
  // The count label's parent: the card.
  ui::View* cardView() const;

  // Fills the card from a gift text (giver id, gift name, gift code, count joined by "SPTKEY").
  void setGiftDetails(const std::string& giftText);
  // Shows the time strip above the card; nothing changes when `show` is false.
  void isShowTime(bool show, int64_t milliseconds);
  // Shows the failure mark of a gift whose send failed (hidden for any other); a tap on it runs
  // `retry`. setGiftDetails hides it again.
  void showSendFailure(bool failed, std::function<void()> retry);
  static std::string getDateDisplayString(int64_t milliseconds);

 private:
  friend struct ChatGiftCellLayout;
  void placeCard(double y);
  void failureMarkTapped(ui::Control& sender);
  std::weak_ptr<ui::ImageView> imgGift_;
  std::weak_ptr<ui::Label> labelTitle_;
  std::weak_ptr<ui::Label> labelCount_;
  std::weak_ptr<ui::Label> labelTime_;
  std::shared_ptr<ui::Button> failureMark_;
  std::function<void()> retry_;
};
