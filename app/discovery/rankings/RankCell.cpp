/*
 * Builds a ranking row of two equal cards and passes each its entry. The layout sets the row's
 * size, awakeFromNib creates the cards, and only then can setLeftData fill them.
 */
#include "app/discovery/rankings/RankCell.h"

#include "platform/ui/nib.h"
#include "platform/ui/screen.h"

void RankCell::registerLayout() {
  ui::Nib::registerLayout(kLayoutName, [] {
    auto cell = foundation::make<RankCell>(ui::TableViewCellStyle::Default, kIdentifier);
    const double width = ui::Screen::main().bounds().width();
    // Card height plus 5 below: at W = 320 the cards are 140 by 190 and the row is 195 high.
    cell->setFrame({0, 0, width, (width - 40) / 2 + 55});
    cell->contentView().setFrame(cell->bounds());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(ui::Color::clear());
    return ui::NibContents{{cell}, nullptr};
  });
}

void RankCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  // The 40 is 15 at each side and 10 between the cards.
  const double width = (ui::Screen::main().bounds().width() - 40) / 2;
  viewLeft_ = foundation::make<RankItemView>(ui::Rect{15, 0, width, width + 50});
  viewRight_ = foundation::make<RankItemView>(ui::Rect{viewLeft_->frame().maxX() + 10, 0, width, width + 50});
  contentView().addSubview(viewLeft_);
  contentView().addSubview(viewRight_);
}

void RankCell::setLeftData(const std::shared_ptr<foundation::Object>& left,
                           const std::shared_ptr<foundation::Object>& right, int rankStyle) {
  // Set on each call, so a reused row shows its right card again when it has an entry.
  viewRight_->setHidden(right == nullptr);
  viewLeft_->setRankModel(left, rankStyle);
  viewRight_->setRankModel(right, rankStyle);
}
