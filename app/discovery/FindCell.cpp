/*
 * Builds the find row in code and registers that builder under the layout name. The builder gives
 * the icon its frame and awakeFromNib reads it to place the dot, so the subviews must exist by
 * then.
 */
#include "app/discovery/FindCell.h"

#include "platform/ui/color.h"
#include "platform/ui/nib.h"
#include "platform/ui/screen.h"

void FindCell::registerLayout() {
  ui::Nib::registerLayout(kLayoutName, [] {
    auto cell = foundation::make<FindCell>(ui::TableViewCellStyle::Default, kIdentifier);
    cell->setFrame({0, 0, ui::Screen::main().bounds().width(), 60});
    cell->contentView().setFrame(cell->bounds());
    cell->imgType_ = foundation::make<ui::ImageView>(ui::Rect{15, 15, 30, 30});
    cell->labelTitle_ = foundation::make<ui::Label>(ui::Rect{60, 20, 150, 20});
    cell->labelTitle_->setFont(ui::Font::system(16));
    cell->labelTitle_->setTextColor(ui::Color::hex("3c3f41"));
    cell->labelTag_ = foundation::make<ui::Label>();
    cell->contentView().addSubview(cell->imgType_);
    cell->contentView().addSubview(cell->labelTitle_);
    // Added after the icon so that the dot is drawn over it; its frame comes later, in
    // awakeFromNib.
    cell->contentView().addSubview(cell->labelTag_);
    return ui::NibContents{{cell}, nullptr};
  });
}

void FindCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  const ui::Rect icon = imgType_->frame();
  labelTag_->setBackgroundColor(ui::Color::red());
  // Centres the dot on the icon's corner: an icon at 15, 15 sized 30 by 30 has its corner at (45,
  // 15), so the dot starts at (40.5, 10.5).
  labelTag_->setFrame({icon.maxX() - kDotSide / 2, icon.minY() - kDotSide / 2, kDotSide, kDotSide});
  labelTag_->layer().setCornerRadius(kDotSide / 2);
  labelTag_->layer().setMasksToBounds(true);
}
