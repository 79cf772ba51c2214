/*
 * Builds a table row in code, registers that builder under a layout name, and lets tables reuse or
 * load rows through dequeueOrLoad. Callers fill the labels first and then call setUpViewFrames,
 * which places them according to their texts.
 */
#include "app/economy/VipCell.h"

#include "app/shell/AppGeneral.h"
#include "platform/ui/nib.h"
#include "platform/ui/reusable_cell.h"
#include "platform/ui/screen.h"

void VipCell::registerLayout() {
  ui::Nib::registerLayout(kLayoutName, [] { return ui::NibContents{{layout()}, nullptr}; });
}

std::shared_ptr<VipCell> VipCell::layout() {
  const double width = ui::Screen::main().bounds().width();
  auto cell = foundation::make<VipCell>(ui::TableViewCellStyle::Default, kIdentifier);
  cell->setFrame({0, 0, width, kRowHeight});
  cell->contentView().setFrame(cell->bounds());
  auto left = foundation::make<ui::Label>(ui::Rect{15, 0, 60, kRowHeight});
  left->setFont(ui::Font::system(15));
  left->setTextColor(ui::Color::hex("3c3f41"));
  auto mid = foundation::make<ui::Label>(ui::Rect{85, 0, 90, kRowHeight});
  mid->setFont(ui::Font::system(17));
  mid->setTextColor(ui::Color::hex("fe4a7a"));
  auto right = foundation::make<ui::Label>(ui::Rect{185, 0, 60, kRowHeight});
  right->setFont(ui::Font::system(14));
  right->setTextColor(ui::Color::hex("b6b6b6"));
  // Leaves a margin of 15 on the right, and 15 above and below within the row height of 60.
  auto button = foundation::make<ui::Button>(ui::Rect{width - 85, 15, 70, 30});
  // The content view has to hold the labels and the button, because the cell keeps only weak
  // references and the local pointers end with this function.
  for (const auto& label : {left, mid, right}) cell->contentView().addSubview(label);
  cell->contentView().addSubview(button);
  cell->labelLeft_ = left;
  cell->labelMid_ = mid;
  cell->labelRight_ = right;
  cell->btnRight_ = button;
  return cell;
}

std::shared_ptr<VipCell> VipCell::dequeueOrLoad(ui::TableView& table) {
  return ui::reusableOrLoadedCell<VipCell>(table, kIdentifier, kLayoutName);
}

// Each label starts 10 after the end of the one before: text widths of 40 and 50 put the left
// label at 15, the middle at 65 and the right at 125. The sizes 15, 17 and 14 must match the fonts
// set in layout(), or the measured widths no longer fit the text.
void VipCell::setUpViewFrames() {
  auto left = labelLeft();
  auto mid = labelMid();
  auto right = labelRight();
  if (!left || !mid || !right) return;
  left->setFrame({15, 0, AppGeneral::getTextWidth(left->text(), 15), kRowHeight});
  const ui::Rect leftFrame = left->frame();
  mid->setFrame({leftFrame.maxX() + 10, 0, AppGeneral::getTextWidth(mid->text(), 17), kRowHeight});
  const ui::Rect midFrame = mid->frame();
  right->setFrame({midFrame.maxX() + 10, 0, AppGeneral::getTextWidth(right->text(), 14), kRowHeight});
}
