/*
 * Builds the friend row of the invite popup in code under a layout name, then fills it from a
 * user. registerLayout has to run before a cell is loaded by that name; its builder creates the
 * views that awakeFromNib and setModel rely on. The invite button gets no target here, so whoever
 * shows the cell attaches one through btnInvitate.
 */
#include "app/house/InvitatePersonCell.h"

#include "app/shell/models/HomeUsers.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/nib.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

void InvitatePersonCell::registerLayout() {
  ui::Nib::registerLayout(kLayoutName, [] {
    const double width = ui::Screen::main().bounds().width() - 30;
    auto cell = foundation::make<InvitatePersonCell>(ui::TableViewCellStyle::Default, kIdentifier);
    cell->setFrame({0, 0, width, kRowHeight});
    cell->contentView().setFrame(cell->bounds());
    cell->setBackgroundColor(ui::Color::clear());
    cell->imgHead_ = foundation::make<ui::ImageView>(ui::Rect{15, 7, 36, 36});
    // On a screen 375 wide the row is 345 wide: the name takes 345 - 61 - 85 = 199 points and ends
    // at 260, 10 before the button, which runs from 270 to 330 and leaves 15 at the right.
    cell->labelName_ = foundation::make<ui::Label>(ui::Rect{61, 15, width - 61 - 85, 20});
    cell->labelName_->setFont(ui::Font::system(15));
    cell->labelName_->setTextColor(ui::Color::hex("3c3f41"));
    cell->btnInvitate_ = foundation::make<ui::Button>(ui::Rect{width - 75, 10, 60, 30});
    cell->btnInvitate_->setTitle("邀请");
    cell->btnInvitate_->setTitleColor(ui::Color::white());
    cell->btnInvitate_->setBackgroundColor(ui::Color::hex("fe4a7a"));
    cell->btnInvitate_->layer().setCornerRadius(5);
    cell->contentView().addSubview(cell->imgHead_);
    cell->contentView().addSubview(cell->labelName_);
    cell->contentView().addSubview(cell->btnInvitate_);
    return ui::NibContents{{cell}, nullptr};
  });
}

void InvitatePersonCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  // Half of the height of 36 is 18, which makes the square picture a circle; masking cuts the
  // image to it.
  imgHead_->layer().setCornerRadius(imgHead_->frame().height() / 2);
  imgHead_->layer().setMasksToBounds(true);
  imgHead_->layer().setBorderColor(ui::Color::white());
  imgHead_->layer().setBorderWidth(1.2);
}

void InvitatePersonCell::setModel(const HomeUsers& user) {
  // Picture and name are both set on each call, so a reused row does not keep the previous
  // friend's name.
  ui::WebImage::setImage(*imgHead_, user.headImage(), ui::Image::named("logo"));
  labelName_->setText(user.nickName());
}
