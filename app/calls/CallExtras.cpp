/*
 * Builds the views that call screens share and runs the requests behind them. The functions keep
 * no state of their own: whatever they create is returned for the screen to hold, and showInfo and
 * showGiftRow take it back to refill it instead of making another. Each request starts a spinner
 * on the host view, posts, and continues in a callback that owns the data it needs. Gift and
 * follow replies act only on success, while the profile reply is handed on unchecked.
 */
#include "app/calls/CallExtras.h"

#include <optional>

#include "KRTiPhoneSDK/QVManagers.h"
#include "app/shell/links/CallsVoIP.h"
#include "app/shell/links/ChatNotifications.h"
#include "app/shell/models/GiftItems.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/links/ChatLink.h"
#include "app/shell/views/CoinNotEnough.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/layer.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

namespace call_extras {

namespace {

constexpr double kCallHeadSide = 80;
constexpr double kCallHeadTop = 84;
constexpr double kCallStatusFontSize = 19;
// The caption fills what the button leaves: 85 - 30 = 55, which is kCaptionButtonSide, so it
// starts right at the button's lower edge.
constexpr double kCaptionCellHeight = 85;
constexpr double kCaptionHeight = 30;
constexpr double kCaptionFontSize = 14;

}  // namespace

// On a 375 wide screen the head starts at x = 147.5, and the status line at y = 84 + 80 + 10 =
// 174. The head is placed first because the status line's position is derived from its frame.
CallHeader addCallHeader(ui::View& parent) {
  const double width = ui::Screen::main().bounds().size.width;
  CallHeader header;
  header.head = foundation::make<ui::ImageView>(
      ui::Rect{(width - kCallHeadSide) / 2, kCallHeadTop, kCallHeadSide, kCallHeadSide});
  header.head->setImage(ui::Image::named("logo"));
  // Half the side as radius makes a circle; the mask is needed to clip the picture to it.
  header.head->layer().setCornerRadius(kCallHeadSide / 2);
  header.head->layer().setMasksToBounds(true);
  parent.addSubview(header.head);
  header.status = foundation::make<ui::Label>();
  const ui::Font font = ui::Font::system(kCallStatusFontSize);
  header.status->setFrame({0, header.head->frame().maxY() + 10, width, font.lineHeight() + 5});
  header.status->setNumberOfLines(2);
  header.status->setTextAlignment(ui::TextAlignment::Center);
  header.status->setFont(font);
  header.status->setTextColor(ui::Color::hex("ffe5b2"));
  header.status->setBackgroundColor(ui::Color::clear());
  parent.addSubview(header.status);
  return header;
}

// Only the button is returned; its cell and caption live on through `area`. No target is attached
// here, so the caller adds one and sets the selected state that switches the image.
std::shared_ptr<ui::Button> addCaptionButton(ui::View& area, const std::string& image, const std::string& caption,
                                             double x) {
  auto cell = foundation::make<ui::View>();
  cell->setFrame({x, 0, kCaptionButtonSide, kCaptionCellHeight});
  auto button = foundation::make<ui::Button>();
  button->setFrame({0, 0, kCaptionButtonSide, kCaptionButtonSide});
  button->setImage(ui::Image::named(image), ui::ControlState::Normal);
  button->setImage(ui::Image::named(image + "_yes"), ui::ControlState::Selected);
  auto label = foundation::make<ui::Label>();
  label->setFrame({0, kCaptionCellHeight - kCaptionHeight, kCaptionButtonSide, kCaptionHeight});
  label->setFont(ui::Font::system(kCaptionFontSize));
  label->setTextColor(ui::Color::white());
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(caption);
  cell->addSubview(button);
  cell->addSubview(label);
  area.addSubview(cell);
  return button;
}

// `loaded` is called without a test and must not be empty. It also runs for refused or failed
// requests, so the caller has to check the model before showing it.
void requestPartner(ui::View& host, const std::string& userId,
                    std::function<void(std::shared_ptr<PersonInfoModel> partner)> loaded) {
  HYActivityIndicator::startActivityAnimation(host);
  NetWorkConnect::manager()->postDataWith(
      {{"user_id", userId}}, kFriendInfoPath,
      [loaded = std::move(loaded)](const foundation::Value& reply, const auto&) {
        loaded(PersonInfoModel::modelObjectWithDictionary(reply));
      });
}

void showPartner(BaseViewController& screen, ui::ImageView& head, const PersonInfoModel& partner) {
  screen.changeTitle(partner.nickName());
  ui::WebImage::setImage(head, partner.headImage(), ui::Image::named("logo"));
}

bool switchLoudspeaker(bool on, ui::Button& button) {
  auto voip = CallsVoIP::manager();
  // With no client, or any answer but 0, the button keeps its picture and so goes on showing the
  // old state.
  if (!voip || voip->enableLoudsSpeaker(on) != 0) return false;
  // The state is shown by swapping the Normal image; the button's selected flag is not used.
  button.setImage(ui::Image::named(on ? "hands_free_yes" : "hands_free"), ui::ControlState::Normal);
  return true;
}

// Without a gift nothing happens at all: no spinner, no request and no call of `sent`. `sent`
// itself may be empty.
void sendGift(ui::View& host, const std::string& peer, const std::shared_ptr<GiftItems>& gift, std::int64_t count,
              std::function<void(const std::string& text)> sent) {
  if (!gift) return;
  HYActivityIndicator::startActivityAnimation(host);
  const foundation::Value parameters{
      {"user_id", peer}, {"count", count}, {"place", kCallGiftPlace}, {"gift_id", gift->itemsIdentifier()}};
  // The callback holds the peer, the gift and the count, so the chat message describes this very
  // request even if the screen has since chosen another gift.
  NetWorkConnect::manager()->postDataWith(
      parameters, kSendGiftPath,
      [peer, gift, count, sent = std::move(sent)](const foundation::Value& reply,
                                                  const std::optional<net::Error>& error) {
        // No answer is not a refusal: there is no server message to show, so an alert comes
        // instead of the toast.
        if (error) return CoinNotEnough::ShowGiftUnansweredAlert();
        if (replyResult(reply) != kResultSuccess) {
          AppGeneral::showMessage(replyMessage(reply), kGiftFailureToast);
          return;
        }
        // The chat text is made only after the server has accepted, so a refused gift leaves no
        // message with the peer.
        const std::string text = gift->giftMessageText(UserModel::sharedInstance()->userID(), count);
        auto message = ChatLink::current()->sendTextMessage(text, peer, UserModel::getUserData());
        foundation::NotificationCenter::defaultCenter().post(kNotificationMessageChanged, {}, {}, message);
        if (sent) sent(text);
      });
}

// The price part brings its own leading space. With a price of 20 the line ends in " 20金币/分钟",
// with 0 in " 免费", and without `withPrice` it ends after the distance.
std::string infoLine(const PersonInfoModel& partner, bool withPrice) {
  std::string price;
  if (withPrice) {
    price = partner.chatCoin() != 0
                ? foundation::format(" %ld金币/分钟", static_cast<long>(partner.chatCoin()))
                : std::string(" 免费");
  }
  return foundation::format("%@离我%@", std::string(partner.sex() == 2 ? "她" : "他"),
                            AppGeneral::getDistance(partner.distance())) +
         price;
}

// Counts the two directions, so a single one gives "focus_on_2" whichever side follows.
std::string followImage(const PersonInfoModel& partner) {
  const int follows = (partner.isFans() ? 1 : 0) + (partner.isMyFans() ? 1 : 0);
  return follows == 2 ? "focus_on_3" : follows == 1 ? "focus_on_2" : "focus_on_0";
}

// The caller must keep the returned view and pass it in again, or each call would add another one.
// `top` and `clicked` count only when the view is made; later calls change just the text and the
// image.
std::shared_ptr<MessgeView> showInfo(std::shared_ptr<MessgeView> info, ui::View& parent, double top,
                                     const PersonInfoModel& partner, bool withPrice, MessgeView::Clicked clicked) {
  if (!info) {
    info = foundation::make<MessgeView>(ui::Rect{0, top, ui::Screen::main().bounds().size.width, kInfoViewHeight},
                                        std::move(clicked));
    parent.addSubview(info);
  }
  info->upDateLabelMessage(infoLine(partner, withPrice));
  info->refreashButtonimgName(followImage(partner));
  return info;
}

void toggleFollow(ui::View& host, const std::shared_ptr<PersonInfoModel>& partner, std::function<void()> changed) {
  if (!partner) return;
  HYActivityIndicator::startActivityAnimation(host);
  // Read once at the tap: the request type, the toast and the new flag all follow from it, so they
  // match even if the flag changes before the reply.
  const bool following = partner->isFans();
  NetWorkConnect::manager()->postDataWith(
      {{"user_id", partner->userId()}, {"type", following ? 0 : 1}}, kFollowPath,
      [partner, following, changed = std::move(changed)](const foundation::Value& reply, const auto&) {
        if (replyResult(reply) != kResultSuccess) return;
        AppGeneral::showMessage(following ? "取消关注成功" : "关注成功", kFollowToast);
        // Flips before `changed` runs, so a redraw there sees the new state. If the partner
        // already follows the user, a new follow turns followImage from "focus_on_2" into
        // "focus_on_3".
        partner->setIsFans(!following);
        if (changed) changed();
        foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshFriendList);
      });
}

// Returns null when the layout cannot be loaded. Otherwise the caller keeps the row and passes it
// in next time; position and text are set anew on each call.
std::shared_ptr<ChatGiftCell> showGiftRow(std::shared_ptr<ChatGiftCell> row, ui::View& parent, double y,
                                          const std::string& text) {
  if (!row) row = ChatGiftCell::loadFromNib();
  if (!row) return nullptr;
  row->setFrame({0, y, ui::Screen::main().bounds().size.width, kGiftRowHeight});
  // Follows setFrame because it takes its size from the row's new bounds.
  row->contentView().setFrame(row->bounds());
  row->setGiftDetails(text);
  parent.addSubview(row);
  return row;
}

}  // namespace call_extras
