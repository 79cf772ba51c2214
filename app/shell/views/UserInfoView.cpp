/*
 * Lays out a user's level, age and sex icon in one row. didInit() creates the three subviews with
 * provisional frames, and setAge() fills them and places each from the right edge of the one
 * before.
 */
#include "app/shell/views/UserInfoView.h"

#include "app/shell/AppGeneral.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/format.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kUserInfoAgeFont = 15;

}  // namespace

void UserInfoView::didInit() {
  ui::View::didInit();
  levelView_ = foundation::make<LevelView>(ui::Rect{0, 0, 100, 20});
  labelAge_ = foundation::make<ui::Label>(
      ui::Rect{0, 0, ui::Screen::main().bounds().width(), ui::Font::system(kUserInfoAgeFont).lineHeight()});
  labelAge_->setTextAlignment(ui::TextAlignment::Center);
  labelAge_->setFont(ui::Font::system(kUserInfoAgeFont));
  labelAge_->setTextColor(ui::Color::white());
  imgSex_ = foundation::make<ui::ImageView>(ui::Rect{0, 2, 13, 16});
  addSubview(levelView_);
  addSubview(labelAge_);
  addSubview(imgSex_);
}

// setName() has to come first, since the age label starts at the level view's right edge. If that
// is 60 and the text is 30 wide, the label spans 65 to 100 and the icon starts at 105. Level and
// VIP level come from the shared UserModel, the rest from the arguments.
void UserInfoView::setAge(std::int64_t age, std::int64_t sex, const std::string& name) {
  const auto user = UserModel::sharedInstance();
  levelView_->setName(name, 16, static_cast<std::int64_t>(user->level()), static_cast<std::int64_t>(user->vipLevel()));
  labelAge_->setTextColor(ui::Color::hex("b6b6b6"));
  labelAge_->setText(foundation::format("%ld岁", static_cast<long>(age)));
  labelAge_->setFrame({levelView_->frame().maxX() + 5, 0,
                       AppGeneral::getTextWidth(labelAge_->text(), kUserInfoAgeFont) + 5, 20});
  // Any value other than 2 shows the man icon.
  imgSex_->setImage(ui::Image::named(sex == 2 ? "girl.png" : "man.png"));
  imgSex_->setFrame({labelAge_->frame().maxX() + 5, 4, 12, 12});
  ui::Rect own = frame();
  own.size.width = labelAge_->frame().maxX();
  setFrame(own);
}
