/*
 * Lays out a nickname and an optional VIP mark in one row and sets the view's width to fit.
 * didInit creates the subviews once, and setName must come after it. Each setName redoes the text,
 * colour, pictures and frames, so a reused view keeps nothing of the previous user.
 */
#include "app/shell/views/LevelView.h"

#include "app/shell/AppGeneral.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kLevelViewLineHeight = 20;

}  // namespace

LevelView::LevelView(ui::Rect frame) : ui::View(frame) {}

void LevelView::didInit() {
  ui::View::didInit();
  labelName_ = foundation::make<ui::Label>(
      ui::Rect{0, 0, ui::Screen::main().bounds().width(), ui::Font::system(15).lineHeight()});
  labelName_->setTextAlignment(ui::TextAlignment::Center);
  labelName_->setFont(ui::Font::system(15));
  imgVip_ = foundation::make<ui::ImageView>(ui::Rect{0, 0, 28, 11});
  imgLevel_ = foundation::make<ui::ImageView>(ui::Rect{0, 0, 16, 16});
  addSubview(labelName_);
  addSubview(imgVip_);
  addSubview(imgLevel_);
}

void LevelView::setName(const std::string& name, double fontSize, std::int64_t level, std::int64_t vipLevel) {
  const foundation::Value display = AppGeneral::dicUserWithLevel(level, vipLevel);
  labelName_->setFont(ui::Font::system(fontSize));
  labelName_->setTextColor(ui::Color::hex(foundation::textOf(foundation::get(display, "KEY_NAMECOLOR_TYPE"))));
  labelName_->setText(name);

  imgLevel_->setImage(nullptr);
  imgLevel_->setFrame({0, 10, 0, 0});
  // The name is placed first because the mark's position and the view's final width are derived
  // from its right edge.
  labelName_->setFrame({0, 0, AppGeneral::getTextWidth(name, fontSize), kLevelViewLineHeight});

  auto vip = ui::Image::named(foundation::textOf(foundation::get(display, "KEY_IMG_VIP")));
  const ui::Size size = vip ? vip->size() : ui::Size{};
  imgVip_->setImage(std::move(vip));
  // A name 60 wide and a mark of 28 by 12 put the mark at x 63, y 4, and the view ends at 91. With
  // vipLevel below 1 the mark is hidden and the view ends at 60.
  imgVip_->setFrame({labelName_->frame().maxX() + 3, (kLevelViewLineHeight - size.height) / 2, size.width, size.height});
  imgVip_->setHidden(vipLevel < 1);

  const double right = imgVip_->isHidden() ? labelName_->frame().maxX() : imgVip_->frame().maxX();
  const ui::Rect frame = this->frame();
  setFrame({frame.x(), frame.y(), right, frame.height()});
}
