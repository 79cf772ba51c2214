#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/calls/MessgeView.h"
#include "app/shell/views/cells/ChatGiftCell.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/screens/BaseViewController.h"
#include "app/shell/models/PersonInfoModel.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

class GiftItems;

// What both voice call screens offer besides talking: gifts to the partner, following the
// partner, the partner's info line and the row showing the latest gift. The screens keep the
// views; these build, fill and send. Main thread only.
namespace call_extras {

// The round head picture ("logo" until the profile comes) and the status line under it.
struct CallHeader {
  std::shared_ptr<ui::ImageView> head;
  std::shared_ptr<ui::Label> status;
};
CallHeader addCallHeader(ui::View& parent);

// A 55 x 55 image button ("<image>_yes" when selected) over a white caption, 85 high in all,
// at `x` in `area`.
std::shared_ptr<ui::Button> addCaptionButton(ui::View& area, const std::string& image, const std::string& caption,
                                             double x);
inline constexpr double kCaptionButtonSide = 55;
inline constexpr double kCaptionButtonGap = 60;
// Function areas start this far above the bottom of the screen's view.
inline constexpr double kFunctionAreaBottom = 150;

// Posted by the chat store with the text of a gift message another user sent.
inline constexpr const char* kNotificationRefreshGiftDetails = "NOTIFICATION_REFREASH_GIFT_DETAILS";

// The partner's profile from "velqo/friendinfo/" (spinner on `host`): `loaded` gets the model
// whatever its result.
void requestPartner(ui::View& host, const std::string& userId,
                    std::function<void(std::shared_ptr<PersonInfoModel> partner)> loaded);
// An accepted profile names the screen and fills the head picture.
void showPartner(BaseViewController& screen, ui::ImageView& head, const PersonInfoModel& partner);

// Asks the client for the loudspeaker on or off; only when it agrees the button shows the new
// state ("hands_free_yes" while on) and true comes back.
bool switchLoudspeaker(bool on, ui::Button& button);

// Gifts sent from a call screen ("place"): the chat sends "1", the person page "3".
inline constexpr const char* kCallGiftPlace = "2";
inline constexpr double kGiftRowHeight = 100;
inline constexpr double kInfoViewHeight = 90;
inline constexpr double kGiftFailureToast = 0.4;
inline constexpr double kFollowToast = 0.3;

// Sends the gift to `peer` (spinner on `host`). Accepted: the gift message goes to the peer as
// a chat text, the chat screens hear of it, then `sent` gets its text. Refused: the server's
// "msg" as a toast.
void sendGift(ui::View& host, const std::string& peer, const std::shared_ptr<GiftItems>& gift, std::int64_t count,
              std::function<void(const std::string& text)> sent);

// The info line: "她/他离我<distance>", then the price part when asked for (" N金币/分钟", or
// " 免费" for a free partner).
std::string infoLine(const PersonInfoModel& partner, bool withPrice);
// The follow button's image: "focus_on_3" following each other, "focus_on_2" one way, else
// "focus_on_0".
std::string followImage(const PersonInfoModel& partner);

// The info view under the status line (made once, `clicked` on its button), filled from the
// partner.
std::shared_ptr<MessgeView> showInfo(std::shared_ptr<MessgeView> info, ui::View& parent, double top,
                                     const PersonInfoModel& partner, bool withPrice, MessgeView::Clicked clicked);

// Follows the partner, or unfollows one already followed (spinner on `host`). Accepted: the
// toast, the partner's follow flag flips, the friend lists reload, then `changed`.
void toggleFollow(ui::View& host, const std::shared_ptr<PersonInfoModel>& partner, std::function<void()> changed);

// The gift row (made once from its layout), `y` from the top of `parent`, showing `text`.
std::shared_ptr<ChatGiftCell> showGiftRow(std::shared_ptr<ChatGiftCell> row, ui::View& parent, double y,
                                          const std::string& text);

}  // namespace call_extras
