#include "app/shell/ChatGiftCell.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/shell/AppGeneral.h"
#include "app/shell/UserModel.h"
#include "platform/foundation/format.h"
#include "platform/foundation/text.h"
#include "platform/ui/button.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/nib.h"
#include "platform/ui/screen.h"

// Builds the row's views as the interface layout lays them out.
struct ChatGiftCellLayout {
  static ui::NibContents build() {
    auto cell = foundation::make<ChatGiftCell>();
    const double width = ui::Screen::main().bounds().size.width;
    cell->setFrame({{0, 0}, {width, ChatGiftCell::kCardHeight + ChatGiftCell::kTimeStripHeight}});

    auto time = foundation::make<ui::Label>(ui::Rect{{0, 0}, {width, ChatGiftCell::kTimeStripHeight}});
    time->setTextAlignment(ui::TextAlignment::Center);
    time->setFont(ui::Font::system(11));
    time->setTextColor(ui::Color::gray());
    auto card = foundation::make<ui::View>(
        ui::Rect{{(width - ChatGiftCell::kCardWidth) * 0.5, 0}, {ChatGiftCell::kCardWidth, ChatGiftCell::kCardHeight}});
    auto gift = foundation::make<ui::ImageView>(ui::Rect{{10, 10}, {80, 80}});
    gift->setContentMode(ui::ContentMode::ScaleAspectFit);
    auto title = foundation::make<ui::Label>(ui::Rect{{100, 15}, {110, 70}});
    title->setNumberOfLines(2);
    title->setFont(ui::Font::system(15));
    // The card is clear over the chat's and the call's dark background.
    title->setTextColor(ui::Color::white());
    auto count = foundation::make<ui::Label>(ui::Rect{{210, 30}, {65, 40}});
    count->setTextColor(ui::Color::red());
    card->addSubview(gift);
    card->addSubview(title);
    card->addSubview(count);
    cell->contentView().addSubview(time);
    cell->contentView().addSubview(card);

    cell->imgGift_ = gift;
    cell->labelTitle_ = title;
    cell->labelCount_ = count;
    cell->labelTime_ = time;
    return {{cell}, {}};
  }
};

namespace {

constexpr double kFailureMarkSize = 28;
constexpr double kFailureMarkGap = 2;

}  // namespace

ChatGiftCell::ChatGiftCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kLayoutName) {}

void ChatGiftCell::didInit() {
  ui::TableViewCell::didInit();
  failureMark_ = ui::Button::withType(ui::ButtonType::Custom);
  failureMark_->setImage(ui::Image::named("messageSendFailed"));
  failureMark_->setHidden(true);
  failureMark_->addTarget(weakSelf<ChatGiftCell>(), &ChatGiftCell::failureMarkTapped, ui::ControlEvent::TouchUpInside);
  contentView().addSubview(failureMark_);
}

void ChatGiftCell::registerLayout() { ui::Nib::registerLayout(kLayoutName, &ChatGiftCellLayout::build); }

std::shared_ptr<ChatGiftCell> ChatGiftCell::loadFromNib() {
  if (!ui::Nib::exists(kLayoutName)) registerLayout();
  const auto objects = ui::Nib::load(kLayoutName);
  return objects.empty() ? nullptr : std::dynamic_pointer_cast<ChatGiftCell>(objects.front());
}

ui::View* ChatGiftCell::cardView() const {
  auto count = labelCount_.lock();
  return count ? count->superview() : nullptr;
}

void ChatGiftCell::setGiftDetails(const std::string& giftText) {
  auto time = labelTime_.lock();
  auto gift = imgGift_.lock();
  auto title = labelTitle_.lock();
  auto count = labelCount_.lock();
  if (time) time->setHidden(true);
  showSendFailure(false, nullptr);

  const std::vector<std::string> fields = foundation::text::split(giftText, "SPTKEY");
  std::string titleText;
  std::string pictureName = "gift_1";
  std::string countText = "X1";
  if (fields.size() >= 2) {
    const bool given = fields[0] == UserModel::sharedInstance()->userID();
    titleText = (given ? "赠送礼物\n" : "收到礼物\n") + fields[1];
  }
  if (fields.size() >= 3) pictureName = fields[2];
  if (fields.size() >= 4) countText = foundation::format("X%@", fields[3]);

  if (gift) gift->setImage(ui::Image::named(pictureName));
  if (title) title->setText(titleText);
  if (count) {
    count->setText(countText);
    count->setFont(ui::Font::named("Helvetica-Bold", 27));
  }
  setBackgroundColor(ui::Color::clear());
  contentView().setBackgroundColor(ui::Color::clear());
  placeCard(0);
}

void ChatGiftCell::isShowTime(bool show, int64_t milliseconds) {
  if (!show) return;
  if (auto time = labelTime_.lock()) {
    time->setHidden(false);
    time->setFrame({{0, 0}, {ui::Screen::main().bounds().size.width, kTimeStripHeight}});
    time->setText(getDateDisplayString(milliseconds));
  }
  placeCard(kTimeStripHeight);
}

void ChatGiftCell::showSendFailure(bool failed, std::function<void()> retry) {
  failureMark_->setHidden(!failed);
  retry_ = failed ? std::move(retry) : nullptr;
  contentView().bringSubviewToFront(failureMark_.get());
}

void ChatGiftCell::failureMarkTapped(ui::Control& /*sender*/) {
  if (retry_) retry_();
}

void ChatGiftCell::placeCard(double y) {
  ui::View* card = cardView();
  if (!card) return;
  card->setBackgroundColor(ui::Color::clear());
  const double x = (ui::Screen::main().bounds().size.width - kCardWidth) * 0.5;
  card->setFrame({{x, y}, {kCardWidth, kCardHeight}});
  // Left of the card, over its empty margin where the row is too narrow for both.
  const double markX = std::max(0.0, x - kFailureMarkSize - kFailureMarkGap);
  failureMark_->setFrame({{markX, y + (kCardHeight - kFailureMarkSize) * 0.5}, {kFailureMarkSize, kFailureMarkSize}});
}

std::string ChatGiftCell::getDateDisplayString(int64_t milliseconds) {
  return AppGeneral::messageTimeText(milliseconds);
}
