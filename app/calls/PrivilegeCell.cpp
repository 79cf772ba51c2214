/*
 * Builds the price row in code under a layout name, so that a table can load it as it would a nib.
 * The layout creates the price label and the state mark; the charm badge joins the row when
 * charmView is first called. The label gets no frame here, so whoever fills the row has to place
 * it.
 */
#include "app/calls/PrivilegeCell.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/nib.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kPrivilegeMarkSide = 30;
constexpr double kPrivilegeMarkRight = 15;

}  // namespace

void PrivilegeCell::registerLayout() {
  ui::Nib::registerLayout(kLayoutName, [] {
    const double width = ui::Screen::main().bounds().width();
    auto cell = foundation::make<PrivilegeCell>(ui::TableViewCellStyle::Default, kIdentifier);
    cell->setFrame({0, 0, width, kRowHeight});
    cell->contentView().setFrame(cell->bounds());
    cell->labelCoin_ = foundation::make<ui::Label>();
    cell->labelCoin_->setFont(ui::Font::system(15));
    cell->labelCoin_->setTextColor(ui::Color::hex("3c3f41"));
    // On a screen 320 wide the mark sits at x = 320 - 30 - 15 = 275 and y = (50 - 30) / 2 = 10.
    cell->btnRight_ = foundation::make<ui::Button>(ui::Rect{width - kPrivilegeMarkSide - kPrivilegeMarkRight,
                                                            (kRowHeight - kPrivilegeMarkSide) / 2, kPrivilegeMarkSide,
                                                            kPrivilegeMarkSide});
    // The mark only shows the state; the row takes the tap.
    cell->btnRight_->setUserInteractionEnabled(false);
    cell->contentView().addSubview(cell->labelCoin_);
    cell->contentView().addSubview(cell->btnRight_);
    return ui::NibContents{{cell}, nullptr};
  });
}

const std::shared_ptr<CharmView>& PrivilegeCell::charmView() {
  if (!charmView_) {
    // A reused row keeps its badge, so a second one is never stacked on top.
    charmView_ = foundation::make<CharmView>();
    contentView().addSubview(charmView_);
  }
  return charmView_;
}
