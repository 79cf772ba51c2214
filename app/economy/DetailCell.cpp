/*
 * Builds the record row in code and fills it from a record of one of four classes.
 * registerLayout() puts layout() behind a layout name, dequeueOrLoad() yields a reused or newly
 * loaded row, and rowOfSection() checks the index before it hands the record to setDetailModle().
 * That method picks texts by the record's dynamic type and leaves the three kinds that carry an
 * amount to showAmount().
 */
#include "app/economy/DetailCell.h"

#include <cmath>

#include "app/economy/CoinCoinList.h"
#include "app/economy/RecordItems.h"
#include "platform/foundation/format.h"
#include "platform/ui/nib.h"
#include "platform/ui/reusable_cell.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"

namespace {

const ui::Color kDetailTitleColor = ui::Color::hex("3c3f41");
const ui::Color kDetailGreyColor = ui::Color::hex("b6b6b6");

std::shared_ptr<ui::Label> detailLabel(ui::Rect frame, double fontSize, ui::Color color, ui::TextAlignment alignment) {
  auto label = foundation::make<ui::Label>(frame);
  label->setFont(ui::Font::system(fontSize));
  label->setTextColor(color);
  label->setTextAlignment(alignment);
  return label;
}

// "+5" for a gain, "-3" or "0" otherwise; the whole part toward zero.
std::string signedAmount(double amount) {
  // 5.9 is cut to 5 and shown as "+5"; -3.7 is cut to -3, and %ld prints its minus sign, so only
  // gains need a format of their own.
  const auto whole = static_cast<long>(std::trunc(amount));
  return foundation::format(amount > 0 ? "+%ld" : "%ld", whole);
}

const char* purchaseStateText(long state) {
  switch (state) {
    case 0:
      return "未使用";
    case 1:
      return "正在使用";
    case 2:
      return "已过期";
    default:
      return "";
  }
}

}  // namespace

void DetailCell::registerLayout() {
  ui::Nib::registerLayout(kLayoutName, [] { return ui::NibContents{{layout()}, nullptr}; });
}

std::shared_ptr<DetailCell> DetailCell::layout() {
  const double width = ui::Screen::main().bounds().width();
  auto cell = foundation::make<DetailCell>(ui::TableViewCellStyle::Default, kIdentifier);
  cell->setFrame({0, 0, width, kRowHeight});
  cell->contentView().setFrame(cell->bounds());
  // At a width of 320 the title and time span x 15 to 205 and the amount 205 to 305, so the
  // columns meet without overlapping.
  auto title = detailLabel({15, 8, width - 130, 24}, 15, kDetailTitleColor, ui::TextAlignment::Left);
  auto time = detailLabel({15, 32, width - 130, 20}, 12, kDetailGreyColor, ui::TextAlignment::Left);
  auto money = detailLabel({width - 115, 0, 100, kRowHeight}, 16, kDetailTitleColor, ui::TextAlignment::Right);
  for (const auto& label : {title, time, money}) cell->contentView().addSubview(label);
  // The content view keeps the labels alive; these members only observe them, so their getters can
  // return null.
  cell->labelTitle_ = title;
  cell->labelTime_ = time;
  cell->labelMoney_ = money;
  return cell;
}

std::shared_ptr<DetailCell> DetailCell::dequeueOrLoad(ui::TableView& table) {
  return ui::reusableOrLoadedCell<DetailCell>(table, kIdentifier, kLayoutName);
}

std::shared_ptr<DetailCell> DetailCell::rowOfSection(ui::TableView& table,
                                                     const std::vector<std::shared_ptr<foundation::Object>>& records,
                                                     int section) {
  auto cell = dequeueOrLoad(table);
  // An index outside the list or an empty slot still gives back the row, just without filling it.
  if (cell && section >= 0 && static_cast<size_t>(section) < records.size() && records[static_cast<size_t>(section)]) {
    cell->setDetailModle(*records[static_cast<size_t>(section)]);
  }
  return cell;
}

void DetailCell::showAmount(double amount, bool red) {
  auto money = labelMoney();
  if (!money) return;
  money->setText(signedAmount(amount));
  if (red) money->setTextColor(ui::Color::red());
}

void DetailCell::setDetailModle(const foundation::Object& record) {
  auto title = labelTitle();
  auto time = labelTime();
  auto money = labelMoney();
  // A row that lacks one of its labels is left alone rather than half filled.
  if (!title || !time || !money) return;
  // A pointer cast gives null on a mismatch, which lets the chain try the next class; a reference
  // cast would throw.
  if (const auto* coin = dynamic_cast<const CoinCoinList*>(&record)) {
    title->setText(coin->title());
    time->setText(coin->time());
    showAmount(coin->coinCount(), false);
  } else if (const auto* points = dynamic_cast<const IntergalItems*>(&record)) {
    title->setText(points->title());
    time->setText(points->time());
    showAmount(points->coinCount(), true);
  } else if (const auto* experience = dynamic_cast<const ExperienceItems*>(&record)) {
    title->setText(experience->title());
    time->setText(experience->time());
    showAmount(experience->experieValue(), true);
  } else if (const auto* period = dynamic_cast<const PurchaseRecordItems*>(&record)) {
    const long state = static_cast<long>(std::trunc(period->state()));
    title->setText(period->title());
    time->setText(period->startTime() + "至" + period->endTime());
    money->setText(purchaseStateText(state));
    const bool inUse = state == 1;
    // Both outcomes set a colour, because a reused row may still be red from the period it showed
    // before.
    title->setTextColor(inUse ? ui::Color::red() : kDetailTitleColor);
    time->setTextColor(inUse ? ui::Color::red() : kDetailGreyColor);
    money->setTextColor(inUse ? ui::Color::red() : kDetailGreyColor);
  }
}
