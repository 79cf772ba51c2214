/*
 * Fills the profile header and the single data rows beneath it. setPersonInfo lays the header out
 * from left to right and top to bottom, each frame derived from the one before, and ends by sizing
 * the cell to the signature. The detail setters create their extra view on first use, keep it for
 * later calls and align it with the caption and value labels. setCertImg reads frames and
 * visibility that setPersonInfo leaves behind, so it has to run after it.
 */
#include "app/shell/views/cells/PersonCell.h"

#include <cmath>

#include "app/shell/AppGeneral.h"
#include "app/shell/models/PersonInfoModel.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/format.h"
#include "platform/ui/web_image.h"

// The header layout (another user's page) and the detail layout (its data rows).

namespace {

constexpr double kHeaderNameFontSize = 16;
constexpr double kHeaderAgeFontSize = 14;
constexpr double kHeaderSignatureFontSize = 15;

}  // namespace

const char* PersonCell::followPicture(const PersonInfoModel& info) {
  if (info.isFans() && info.isMyFans()) return "focus_on_3";
  // One picture serves both one-way cases, whichever side follows the other.
  if (info.isFans() || info.isMyFans()) return "focus_on_2";
  return "focus_on_0";
}

void PersonCell::setPersonInfo(const PersonInfoModel& info) {
  const double width = screenWidth();
  auto name = labelName();
  auto age = labelAge();
  auto sexMark = imgSex();
  auto detail = labelDetail();
  // The list layout has no name label and the detail layout no age label, so both leave here
  // untouched.
  if (!name || !age || !sexMark || !detail) return;  // not the header layout

  name->setText(info.nickName());
  name->setFont(ui::Font::system(kHeaderNameFontSize));
  name->setTextColor(info.vipLevel() >= 1 ? ui::Color::red() : ui::Color::hex("3c3f41"));
  // The name's measured width drives the whole line. A name 48 wide ends at 63, so the age starts
  // at 68; an age 16 wide ends at 84 and puts the sex mark at 89 to 101 and the VIP mark at 111.
  name->setFrame({15, 20, AppGeneral::getTextWidth(info.nickName(), kHeaderNameFontSize), 20});
  const double nameMiddle = name->frame().midY();

  const std::string ageText = AppGeneral::getPerSonAge(info.birthday());
  age->setText(ageText);
  age->setFrame({name->frame().maxX() + 5, nameMiddle - 10.5, AppGeneral::getTextWidth(ageText, kHeaderAgeFontSize),
                 21});

  sexMark->setImage(ui::Image::named(info.sex() == 2 ? "girl" : "man"));
  sexMark->setFrame({age->frame().maxX() + 5, nameMiddle - 6, 12, 12});

  if (auto gold = labelGold()) {
    // Exactly zero reads as free of charge; otherwise the fraction is cut off, so 12.9 would show
    // as 12 coins a minute.
    gold->setText(info.chatCoin() == 0
                      ? std::string("免费")
                      : foundation::format("%ld金币/分钟", static_cast<long>(std::trunc(info.chatCoin()))));
  }

  detail->setText(info.signature());
  detail->setFrame({15, 70, width - 30,
                    AppGeneral::sizeAutoline(info.signature(), kHeaderSignatureFontSize, width - 30)});
  ui::View* container = detail->superview();
  if (container) {
    // The signature starts 70 points down in the block and keeps 15 below it. A signature 40 high
    // makes the block 125 high, so the cell ends at 41 + 125 = 166.
    container->setFrame({0, 41, width, detail->frame().maxY() + 15});
    // The resized block must stay behind its sibling labels. When the signature lies directly in
    // the content view there is no block to send back.
    if (container != &contentView()) contentView().sendSubviewToBack(container);
  }
  const double bottom = container ? container->frame().maxY() : detail->frame().maxY();

  if (auto vip = imgVip()) {
    vip->setImage(ui::Image::named("vip_list"));
    vip->setHidden(info.vipLevel() <= 0);
    // The frame is set even when the mark is hidden; setCertImg checks the hidden flag before it
    // measures from here.
    vip->setFrame({sexMark->frame().maxX() + 10, nameMiddle - 8.5, 31.5, 17});
  }

  setFrame({0, 0, width, bottom});
  contentView().setFrame({0, 0, width, bottom});

  if (auto add = btnAdd()) {
    add->setImage(ui::Image::named(followPicture(info)));
    // The viewer's own page gets no follow button.
    add->setHidden(info.userId() == UserModel::sharedInstance()->userID());
  }

  // Created once and kept; later calls just load the new picture into it.
  if (!guardView_) {
    guardView_ = foundation::make<GuardView>(ui::Rect{width - 103, 0, 83, 93});
    contentView().addSubview(guardView_);
  }
  ui::WebImage::setBackgroundImage(*guardView_->btnGuard(), info.guardHeadImage(), ui::Image::named("guardian_Bg"));

  ui::ImageView& line = ensureImgLine();
  line.setFrame({15, bottom - 5, width - 15, 0.5});
  line.setImage(ui::Image::named("icon_line"));
}

// Leaves the button's visibility as setPersonInfo set it, so a follow change needs no new layout.
void PersonCell::setAddImg(const PersonInfoModel& info) {
  if (auto add = btnAdd()) add->setImage(ui::Image::named(followPicture(info)));
}

void PersonCell::setCertImg(bool certified) {
  auto sexMark = imgSex();
  if (!sexMark) return;
  if (!imgCert_) imgCert_ = ui::ImageView::withImage(ui::Image::named("authentication"));
  if (ui::View* holder = sexMark->superview()) {
    // Sharing the sex mark's parent keeps both in one coordinate space, so its frame can be used
    // directly.
    holder->addSubview(imgCert_);
    holder->bringSubviewToFront(imgCert_.get());
  }
  auto vip = imgVip();
  // Follows the last visible mark. With a sex mark ending at 101 it starts at 106; with a VIP mark
  // from 111 to 142.5 it starts at 147.5.
  const double left = vip && !vip->isHidden() ? vip->frame().maxX() + 5 : sexMark->frame().maxX() + 5;
  const ui::Size size = imgCert_->frame().size;
  imgCert_->setFrame({left, sexMark->frame().midY() - size.height / 2, size.width, size.height});
  imgCert_->setHidden(!certified);
}

void PersonCell::setUpLine(double x) {
  const double width = screenWidth();
  ui::ImageView& line = ensureImgLine();
  // Measured from the content view's current height, so call this once the row has its final size.
  line.setFrame({x, contentView().bounds().height() - 0.5, width - x, 0.5});
  line.setImage(ui::Image::named("icon_line"));
}

void PersonCell::setDetailHobby(const std::vector<std::string>& hobbies) {
  const double width = screenWidth();
  if (!flagView_) {
    flagView_ = foundation::make<FlagsView>(ui::Rect{93, 70, width - 110, 20});
    contentView().addSubview(flagView_);
  }
  flagView_->setFlags(hobbies, true);
  auto detail = labelDetail();
  auto name = labelName();
  // Read after the tags are set, so the height of the wrapped tags carries into the final frame
  // and the line below. In a fresh detail row the caption's middle is 25, so tags 20 high span 15
  // to 35 and the line sits at 44.5.
  const ui::Rect flags = flagView_->frame();
  flagView_->setFrame({detail ? detail->frame().minX() : flags.x(), name ? name->frame().midY() - 10 : flags.y(),
                       flags.width(), flags.height()});
  ensureImgLine().setFrame({15, flagView_->frame().maxY() + 9.5, width, 0.5});
}

// Uses the same imgCert_ as the header's mark, but shows a picture for either state instead of
// hiding it.
void PersonCell::setListCertImg(bool certified) {
  if (!imgCert_) {
    imgCert_ = ui::ImageView::withImage(ui::Image::named("authentication"));
    contentView().addSubview(imgCert_);
    contentView().bringSubviewToFront(imgCert_.get());
  }
  auto picture = ui::Image::named(certified ? "authentication_yes" : "authentication_no");
  // Taken before the picture is moved into the view; a missing picture gives an empty size.
  const ui::Size size = picture ? picture->size() : ui::Size{};
  imgCert_->setImage(std::move(picture));
  auto detail = labelDetail();
  const ui::Rect value = detail ? detail->frame() : ui::Rect{};
  imgCert_->setFrame({value.minX(), value.midY() - size.height / 2, size.width, size.height});
}

void PersonCell::setLevelWithLevel(std::int64_t level) {
  // Position is fixed on first use from the labels; later calls change the level alone.
  if (!charmView_) {
    auto detail = labelDetail();
    auto name = labelName();
    charmView_ = foundation::make<CharmView>(ui::Rect{detail ? detail->frame().minX() : 0,
                                                      name ? name->frame().midY() - 12 : 0, 60,
                                                      CharmView::kBadgeHeight});
    contentView().addSubview(charmView_);
  }
  charmView_->setFont(15, level);
}

void PersonCell::setGrade(std::int64_t grade) {
  // The level is part of the picture's name: grade 3 loads "lv3". The first picture also sets the
  // view's frame, and later calls swap the image only.
  auto picture = ui::Image::named("lv" + std::to_string(grade));
  const ui::Size size = picture ? picture->size() : ui::Size{};
  if (!viewGrade_) {
    auto detail = labelDetail();
    auto name = labelName();
    viewGrade_ = foundation::make<ui::ImageView>(ui::Rect{detail ? detail->frame().minX() : 0,
                                                          (name ? name->frame().midY() : 0) - size.height / 2,
                                                          size.width, size.height});
    contentView().addSubview(viewGrade_);
  }
  viewGrade_->setImage(std::move(picture));
}
