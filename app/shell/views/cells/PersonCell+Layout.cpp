/*
 * Builds the three view trees of the cell in code. Each builder makes its views, adds them to the
 * content view and then passes them through an Outlets struct to connect, which keeps weak
 * references. A view that a builder leaves out therefore reads as null from its accessor, and the
 * filling methods use that to tell which parts they can set. The frames given here are starting
 * values, and several are recomputed when the cell is filled.
 */
#include "app/shell/views/cells/PersonCell.h"

#include "platform/ui/nib.h"

// The layout file "PersonCell": its three layouts and the views each holds.

namespace {

std::shared_ptr<ui::Label> layoutLabel(ui::Rect frame, double fontSize, const char* color) {
  auto label = foundation::make<ui::Label>(frame);
  label->setFont(ui::Font::system(fontSize));
  label->setTextColor(ui::Color::hex(color));
  return label;
}

}  // namespace

void PersonCell::registerLayout() {
  ui::Nib::registerLayout(kLayoutName, [] {
    // The order is part of the contract: list, header and detail are the first, second and third
    // objects of the layout file.
    return ui::NibContents{{listLayout(), headerLayout(), detailLayout()}, nullptr};
  });
}

// Call this after the views are in the tree. The members are weak and the Outlets struct dies with
// the builder, so a view without a parent would be gone once the builder returns.
void PersonCell::connect(const Outlets& outlets) {
  imgHead_ = outlets.imgHead;
  labelName_ = outlets.labelName;
  labelAge_ = outlets.labelAge;
  imgSex_ = outlets.imgSex;
  labelDetail_ = outlets.labelDetail;
  labelGold_ = outlets.labelGold;
  imgGold_ = outlets.imgGold;
  btnAdd_ = outlets.btnAdd;
  imgVip_ = outlets.imgVip;
  imgVoice_ = outlets.imgVoice;
  layoutImgLine_ = outlets.imgLine;
}

// Has no labelName: setHomePerson shows the name through a LevelView that it creates itself.
std::shared_ptr<PersonCell> PersonCell::listLayout() {
  const double width = screenWidth();
  auto cell = foundation::make<PersonCell>(ui::TableViewCellStyle::Default, kListIdentifier);
  cell->setFrame({0, 0, width, kListRowHeight});
  cell->contentView().setFrame(cell->bounds());
  Outlets outlets;
  outlets.imgHead = foundation::make<ui::ImageView>(ui::Rect{10, 10, 80, 80});
  outlets.imgHead->setContentMode(ui::ContentMode::ScaleAspectFill);
  outlets.imgVoice = foundation::make<ui::ImageView>(ui::Rect{70, 15, 15, 15});
  outlets.imgVoice->setImage(ui::Image::named("icon_voice"));
  outlets.imgSex = foundation::make<ui::ImageView>(ui::Rect{100, 40, 12, 12});
  outlets.labelAge = layoutLabel({117, 38, 60, 16}, 13, "b6b6b6");
  // Starts at 100 and ends 15 points before the right edge: on a 375-point screen the width is
  // 260.
  outlets.labelDetail = layoutLabel({100, 52, width - 115, 16}, 13, "808080");
  // Made without a frame; awakeFromNib places it along the bottom edge.
  outlets.imgLine = foundation::make<ui::ImageView>();
  // Order decides stacking: the voice mark follows the head picture because it overlaps its upper
  // right corner.
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
           outlets.imgHead, outlets.imgVoice, outlets.imgSex, outlets.labelAge, outlets.labelDetail, outlets.imgLine}) {
    cell->contentView().addSubview(view);
  }
  cell->connect(outlets);
  return cell;
}

// The signature sits in a white block that the other views lie on.
std::shared_ptr<PersonCell> PersonCell::headerLayout() {
  const double width = screenWidth();
  auto cell = foundation::make<PersonCell>();
  cell->setFrame({0, 0, width, 150});
  cell->contentView().setFrame(cell->bounds());
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  // Covers 41 to 150, the rest of the cell's initial height. setPersonInfo reaches this block as
  // the superview of labelDetail and resizes it to the signature.
  auto block = foundation::make<ui::View>(ui::Rect{0, 41, width, 109});
  block->setBackgroundColor(ui::Color::white());
  Outlets outlets;
  outlets.labelName = layoutLabel({15, 20, 100, 20}, 16, "3c3f41");
  outlets.labelAge = layoutLabel({120, 19.5, 40, 21}, 14, "b6b6b6");
  outlets.imgSex = foundation::make<ui::ImageView>(ui::Rect{165, 24, 12, 12});
  outlets.imgVip = foundation::make<ui::ImageView>(ui::Rect{187, 21.5, 31.5, 17});
  outlets.imgGold = foundation::make<ui::ImageView>(ui::Rect{15, 50, 14, 14});
  outlets.imgGold->setImage(ui::Image::named("icon_gold"));
  outlets.labelGold = layoutLabel({33, 47, 150, 20}, 14, "fe4a7a");
  // Ends at width - 113, which leaves 10 points before the guard view that setPersonInfo puts at
  // width - 103.
  outlets.btnAdd = foundation::make<ui::Button>(ui::Rect{width - 173, 45, 60, 24});
  outlets.labelDetail = layoutLabel({15, 70, width - 30, 20}, 15, "808080");
  // Zero means no line limit, so a long signature can wrap.
  outlets.labelDetail->setNumberOfLines(0);
  block->addSubview(outlets.labelDetail);
  // The block goes in first; added later, its white background would cover the name and the marks.
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
           block, outlets.labelName, outlets.labelAge, outlets.imgSex, outlets.imgVip, outlets.imgGold,
           outlets.labelGold, outlets.btnAdd}) {
    cell->contentView().addSubview(view);
  }
  cell->connect(outlets);
  return cell;
}

// Holds just a caption and a value. Marks, tags and badges are added on demand by the setters,
// which take their left edge from the value and their vertical middle from the caption.
std::shared_ptr<PersonCell> PersonCell::detailLayout() {
  const double width = screenWidth();
  auto cell = foundation::make<PersonCell>(ui::TableViewCellStyle::Default, kDetailIdentifier);
  cell->setFrame({0, 0, width, 50});
  cell->contentView().setFrame(cell->bounds());
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  Outlets outlets;
  outlets.labelName = layoutLabel({15, 15, 70, 20}, 15, "808080");
  outlets.labelDetail = layoutLabel({93, 15, width - 108, 20}, 15, "3c3f41");
  cell->contentView().addSubview(outlets.labelName);
  cell->contentView().addSubview(outlets.labelDetail);
  cell->connect(outlets);
  return cell;
}
