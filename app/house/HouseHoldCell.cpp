/*
 * Fills a house row in one of three forms: the detail card, an invitation or an entry of the house
 * list. load() picks the form from the registered layout, awakeFromNib() adds the styling that
 * does not depend on data, and one of the three model setters then places frames, texts and
 * pictures. The forms share the same members, and the layout creates those a form does not use as
 * hidden views, so the code here uses them without null checks. Rows can be reused, so whatever
 * one house changes must be set again for the next.
 */
#include "app/house/HouseHoldCell.h"

#include <algorithm>
#include <cmath>

#include "app/house/HouseInviteItems.h"
#include "app/house/HouseItems.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/categories/Button+Attribute.h"
#include "app/shell/models/HouseDetailMD.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/format.h"
#include "platform/foundation/value.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/nib.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

namespace {

const ui::Color kHouseCardColor = ui::Color::hex("f1e3c0");
const ui::Color kHouseGoldColor = ui::Color::hex("fcbb00");
constexpr double kHouseNameFontSize = 20;

// Cuts toward zero and does not round: 12.9 gives "12".
std::string houseWholeNumber(double value) { return foundation::format("%ld", static_cast<long>(std::trunc(value))); }

// Read as a number so that setInviteTitle() can take "0" for no partner.
std::int64_t houseIdValue(const std::string& id) { return foundation::longLongValue(foundation::Value(id)); }

void showHouseHead(ui::Button& button, const std::string& url) {
  ui::WebImage::setImage(button, url, ui::Image::named("logo"));
}

// Takes null because callers pass superviews, which may be missing. Without a colour the view
// keeps the one it has. Masking makes the rounded corners clip the content too.
void roundHouseContainer(ui::View* view, double radius, std::optional<ui::Color> color = std::nullopt) {
  if (!view) return;
  view->layer().setCornerRadius(radius);
  view->layer().setMasksToBounds(true);
  if (color) view->setBackgroundColor(*color);
}

}  // namespace

std::shared_ptr<HouseHoldCell> HouseHoldCell::load(int index) {
  const auto objects = ui::Nib::load(kLayoutName);
  // The index follows the order in registerLayout(): detail, invitation, list. Outside that range
  // the result is null, so callers have to check it.
  if (index < 0 || static_cast<std::size_t>(index) >= objects.size()) return nullptr;
  return std::dynamic_pointer_cast<HouseHoldCell>(objects[static_cast<std::size_t>(index)]);
}

void HouseHoldCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  viewBg_->layer().setBorderColor(ui::Color::white());
  viewBg_->layer().setBorderWidth(5);
  viewBg_->layer().setCornerRadius(15);
  viewBg_->setBackgroundColor(kHouseCardColor);
  // Half the height turns a square head into a circle: 15 for the 30 high button of the detail, 25
  // for the 50 high one of the list. The partner's button has the same size in both forms, so it
  // shares the value.
  const double headRadius = btnOwner_->frame().height() / 2;
  roundHouseContainer(btnOwner_.get(), headRadius);
  roundHouseContainer(btnParner_.get(), headRadius);
  roundHouseContainer(viewLeft_.get(), 8.8, kHouseGoldColor);
  roundHouseContainer(viewRight_.get(), 8.8, kHouseGoldColor);
  labelLevel_->setTextColor(ui::Color::red());
}

void HouseHoldCell::setBtnTag(int tag) {
  // One tag for these buttons lets a handler tell which row its sender is in. btnReject_ and
  // btnHouse_ keep their own.
  for (const auto& button : {btnParner_, btnOwner_, btnUpgrade_, btnInvent_, btnBuy_}) button->setTag(tag);
}

void HouseHoldCell::addLayer() {
  // Taken from the box around the owner's contribution, not from the views rounded below. In the
  // detail layout that box is 18 high, which gives 9; without a box the corners stay square.
  const double radius = labOwnerCtrb_->superview() ? labOwnerCtrb_->superview()->frame().height() / 2 : 0;
  roundHouseContainer(btnOwner_->superview(), radius);
  roundHouseContainer(btnParner_->superview(), radius);
  if (auto* box = btnUpgrade_->superview()) box->setBackgroundColor(kHouseGoldColor);
}

void HouseHoldCell::setHousePicture(double kind, double level) {
  // Both numbers are cut to whole ones first, so level 3.7 shows the picture of level 3.
  const auto picture = AppGeneral::getHousePicWithKind(houseWholeNumber(kind), static_cast<std::int64_t>(std::trunc(level)));
  btnHouse_->setImage(ui::Image::named(picture));
  ButtonAttribute::setImageInsets(*btnHouse_);
}

// A partner who has not accepted yet is waited for; an accepted one leaves the title alone.
void HouseHoldCell::setInviteTitle(const std::string& partnerId, double isAgree) {
  // Id "0" gives the invite title, and id "57" with isAgree 0 the waiting text. With isAgree 1 the
  // old title can stay, because setModel() and setHouseListModel() hide the button then.
  if (houseIdValue(partnerId) < 1) {
    btnInvent_->setTitle(kInviteTitle);
  } else if (isAgree == 0) {
    btnInvent_->setTitle(foundation::format("等待%@同意", "对方"));
  }
}

void HouseHoldCell::fitName() {
  const ui::Font font = ui::Font::system(kHouseNameFontSize);
  // The name starts at x 15 and ends at least 10 before the right area, so viewRight_ must have
  // its frame and the label its text before this runs. With viewRight_ at x 153 the room is 128,
  // and a longer name is held to that.
  const double room = viewRight_->frame().minX() - 10 - 15;
  const double width = std::min(AppGeneral::getTextWidth(labelName_->text(), kHouseNameFontSize) + 5, room);
  labelName_->setFrame({15, 20, width, font.lineHeight()});
}

void HouseHoldCell::setModel(const HouseDetailMD& house) {
  const double screenWidth = ui::Screen::main().bounds().width();
  viewBg_->setFrame({10, 0, screenWidth - 20, kDetailHeight});
  labelLevel_->setHidden(false);
  // The right area takes what the owner block leaves. In the layout that block ends at 138, so the
  // area starts at 153; on a 375 wide screen the card is 355 wide and the area gets 194.
  const double rightX = viewOwner_->frame().maxX() + 15;
  viewRight_->setFrame({rightX, 8, viewBg_->frame().width() - rightX - 8, 134});
  showHouseHead(*btnOwner_, house.creatorHeadImage());
  showHouseHead(*btnParner_, house.partnerHeadImage());
  labOwnerCtrb_->setText(houseWholeNumber(house.creatorContributeValue()));
  labParnterCtrb_->setText(houseWholeNumber(house.partnerContributeValue()));
  addLayer();
  btnUpgrade_->setHidden(false);
  btnBuy_->setHidden(true);
  labelName_->setText(house.houseName());
  labelLevel_->setText(foundation::format("LV%ld", static_cast<long>(std::trunc(house.houseLevel()))));
  const bool accepted = house.isAgree() != 0;
  // The partner's contribution and the invite button lie in the same place, so exactly one of them
  // shows.
  if (auto* box = labParnterCtrb_->superview()) box->setHidden(!accepted);
  btnInvent_->setHidden(accepted);
  setInviteTitle(house.partnerId(), house.isAgree());
  setHousePicture(house.houseKind(), house.houseLevel());
  labelOwner_->setText(house.creatorName());
  labelParnter_->setText(house.partnerName());
  // Has to follow the setHidden(false) above, which brings the button back when a reused row held
  // a house of the highest level.
  if (house.houseLevel() >= HouseItems::kHighestLevel) btnUpgrade_->setHidden(true);
  labelLevel_->setFont(ui::Font::named("Helvetica-Bold", 14));
  fitName();
  btnUpgrade_->setImage(ui::Image::named("upgrade"));
  ButtonAttribute::setImageInsets(*btnHouse_);
}

void HouseHoldCell::setInviteModel(const HouseInviteItems& invitation) {
  const double screenWidth = ui::Screen::main().bounds().width();
  viewBg_->setFrame({10, 0, screenWidth - 20, kDetailHeight});
  // The reject button ends at 145 in the layout, so the right area starts at 160, clear of both
  // answer buttons.
  const double rightX = btnReject_->frame().maxX() + 15;
  viewRight_->setFrame({rightX, 8, viewBg_->frame().width() - rightX - 8, 134});
  showHouseHead(*btnOwner_, invitation.headImage());
  // An invitation shows no contribution, so the label under the head carries the nickname.
  labOwnerCtrb_->setText(invitation.nickName());
  setHousePicture(invitation.houseKind(), invitation.houseLevel());
}

void HouseHoldCell::setHouseListModel(const HouseItems& house) {
  const double screenWidth = ui::Screen::main().bounds().width();
  viewBg_->setFrame({10, 0, screenWidth - 20, kListHeight});
  // The 16 is a margin of 8 on both sides and the 10 the gap between the halves. On a 375 wide
  // screen half is 164.5: the left area runs from 8 to 172.5 and the right one from 182.5 to 347,
  // 8 before the card's edge.
  const double half = (viewBg_->frame().width() - 16 - 10) * 0.5;
  const double top = labelName_->frame().maxY();
  viewLeft_->setFrame({8, top, half, 145});
  viewRight_->setFrame({viewLeft_->frame().maxX() + 10, top, half, 145});
  showHouseHead(*btnOwner_, house.createHead());
  showHouseHead(*btnParner_, house.partnerHead());
  labOwnerCtrb_->setText(houseWholeNumber(house.creatorContributeValue()));
  labParnterCtrb_->setText(houseWholeNumber(house.partnerContributeValue()));
  const bool placeholder = house.isPlaceholder();
  btnBuy_->setHidden(!placeholder);
  btnUpgrade_->setHidden(placeholder);
  // A placeholder shown in this row before may have turned taps off.
  btnInvent_->setUserInteractionEnabled(true);
  btnInvent_->setHidden(house.isAgree() == 1);
  ui::View* couple = coupleBlock();
  // The heads with the heart and the invite button share the left area, so one shows only while
  // the other is hidden.
  if (couple) couple->setHidden(!btnInvent_->isHidden());
  btnInvent_->setTitleColor(kHouseGoldColor);
  btnInvent_->setBackgroundImage(ui::Image::named("invitation_yes.png"));
  labelName_->setText(house.houseName());
  labelLevel_->setText(foundation::format("LV%ld", static_cast<long>(house.level())));
  labelValue_->setText(houseWholeNumber(house.houseAllValue()));
  labelOwner_->setText(house.creatorName());
  labelParnter_->setText(house.partnerName());
  setInviteTitle(house.partnerId(), house.isAgree());
  // Overrides the general fill above and so has to come after it. The signed-in user stands in as
  // owner, and the invite button takes no taps while there is no house to invite to.
  if (placeholder) {
    if (couple) couple->setHidden(true);
    btnUpgrade_->setHidden(true);
    labelName_->setText(HouseDetailMD::kDefaultHouseName);
    const auto user = UserModel::sharedInstance();
    labelOwner_->setText(user ? user->nicename() : "");
    showHouseHead(*btnOwner_, user ? user->headimgpath() : "");
    btnInvent_->setTitle(kInviteTitle);
    btnInvent_->setUserInteractionEnabled(false);
    btnInvent_->setTitleColor(ui::Color::white());
    btnInvent_->setBackgroundImage(ui::Image::named("invitation_no.png"));
  }
  setHousePicture(house.houseKind(), house.level());
  for (ui::View* box : {labelLevel_->superview(), labelValue_->superview()}) {
    // Half the height gives a pill round ends: 11 for a height of 22.
    if (box) roundHouseContainer(box, box->frame().height() / 2, kHouseCardColor);
  }
  if (couple) {
    const double b = btnOwner_->frame().width();
    const double h = imgHeart_->frame().width();
    // Room for two heads, the heart and 10 spare. Heads of 50 and a heart of 20 give a block of
    // 130 by 60, with the heart centred at x 55, y 20.
    const double w = 2 * b + h + 10;
    couple->setFrame({(viewLeft_->frame().width() - w) * 0.5, 10, w, b + 10});
    const ui::Rect heart = imgHeart_->frame();
    imgHeart_->setFrame({(w - heart.width()) / 2, (b + 10 - heart.height()) / 2, heart.width(), heart.height()});
  }
  btnUpgrade_->setImage(ui::Image::named("upgrade"));
  // Only hides and never shows, so it cannot bring the button back on a placeholder.
  if (house.level() >= HouseItems::kHighestLevel) btnUpgrade_->setHidden(true);
}
