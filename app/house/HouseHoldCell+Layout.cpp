// The three forms of the house row in the layout "HouseHoldCell". Frames that the row sets
// itself when it is filled are only starting points here.
#include "app/house/HouseHoldCell.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/nib.h"
#include "platform/ui/screen.h"

struct HouseHoldCellLayout {
  using Cell = HouseHoldCell;

  template <class T>
  static std::shared_ptr<T> add(ui::View& parent, ui::Rect frame) {
    auto view = foundation::make<T>(frame);
    parent.addSubview(view);
    return view;
  }

  static std::shared_ptr<ui::Label> label(ui::View& parent, ui::Rect frame, double size) {
    auto text = add<ui::Label>(parent, frame);
    text->setFont(ui::Font::system(size));
    text->setTextColor(ui::Color::hex("3c3f41"));
    text->setTextAlignment(ui::TextAlignment::Center);
    return text;
  }

  // A label inside a container of its own size: the container is what the row rounds and hides.
  static std::shared_ptr<ui::Label> boxedLabel(ui::View& parent, ui::Rect frame, double size) {
    auto box = add<ui::View>(parent, frame);
    return label(*box, {0, 0, frame.width(), frame.height()}, size);
  }

  // A pill the level or value reads on, whatever lies behind it (the list colours it again).
  static std::shared_ptr<ui::Label> pillLabel(ui::View& parent, ui::Rect frame, double size) {
    auto text = boxedLabel(parent, frame, size);
    text->superview()->setBackgroundColor(ui::Color::hex("f1e3c0"));
    text->superview()->layer().setCornerRadius(frame.height() / 2);
    return text;
  }

  static std::shared_ptr<ui::Button> button(ui::View& parent, ui::Rect frame, const char* title = nullptr) {
    auto control = add<ui::Button>(parent, frame);
    if (title) control->setTitle(title);
    control->titleLabel().setFont(ui::Font::system(14));
    return control;
  }

  static std::shared_ptr<Cell> card(const char* identifier, double height) {
    const double width = ui::Screen::main().bounds().width();
    auto cell = foundation::make<Cell>(ui::TableViewCellStyle::Default, identifier);
    cell->setFrame({0, 0, width, height});
    cell->contentView().setFrame(cell->bounds());
    cell->setBackgroundColor(ui::Color::clear());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->viewBg_ = add<ui::View>(cell->contentView(), {10, 0, width - 20, height});
    cell->labelName_ = label(*cell->viewBg_, {15, 10, 200, 24}, 20);
    cell->labelName_->setTextAlignment(ui::TextAlignment::Left);
    return cell;
  }

  // The right-hand area: the picture, the level, the value and the upgrade button.
  static void rightArea(Cell& cell, ui::Rect frame) {
    cell.viewRight_ = add<ui::View>(*cell.viewBg_, frame);
    const double w = frame.width();
    cell.btnHouse_ = button(*cell.viewRight_, {10, 5, w - 20, 95});
    cell.labelLevel_ = pillLabel(*cell.viewRight_, {10, 108, 50, 22}, 13);
    cell.labelValue_ = pillLabel(*cell.viewRight_, {65, 108, w - 75, 22}, 13);
    auto upgradeBox = add<ui::View>(*cell.viewRight_, {w - 45, 60, 40, 40});
    cell.btnUpgrade_ = button(*upgradeBox, {0, 0, 40, 40});
    // Where a house's picture would be, clear of the level and value below.
    cell.btnBuy_ = button(*cell.viewRight_, {(w - 90) / 2, 35, 90, 34}, "购买");
    cell.btnBuy_->setBackgroundImage(ui::Image::named("hong"));
  }

  static std::shared_ptr<Cell> detail() {
    auto cell = card(HouseHoldCell::kDetailIdentifier, HouseHoldCell::kDetailHeight);
    Cell& c = *cell;
    c.viewOwner_ = add<ui::View>(*c.viewBg_, {8, 50, 130, 40});
    c.btnOwner_ = button(*c.viewOwner_, {5, 5, 30, 30});
    c.labelOwner_ = label(*c.viewOwner_, {40, 2, 85, 18}, 12);
    c.labOwnerCtrb_ = boxedLabel(*c.viewOwner_, {40, 20, 85, 18}, 12);
    c.viewParner_ = add<ui::View>(*c.viewBg_, {8, 96, 130, 40});
    c.btnParner_ = button(*c.viewParner_, {5, 5, 30, 30});
    c.labelParnter_ = label(*c.viewParner_, {40, 2, 85, 18}, 12);
    c.labParnterCtrb_ = boxedLabel(*c.viewParner_, {40, 20, 85, 18}, 12);
    // Under the partner's name, where the contribution shows once the partner has agreed.
    c.btnInvent_ = button(*c.viewParner_, {40, 20, 85, 18}, HouseHoldCell::kInviteTitle);
    c.btnInvent_->titleLabel().setFont(ui::Font::system(12));
    // On the card's beige, a white title would not read.
    c.btnInvent_->setTitleColor(ui::Color::hex("fe4a7a"));
    rightArea(c, {153, 8, 139, 134});
    // The detail tells no value: its pill would stand empty.
    c.labelValue_->superview()->setHidden(true);
    unused(c);
    return cell;
  }

  static std::shared_ptr<Cell> invitation() {
    auto cell = card(HouseHoldCell::kInviteIdentifier, HouseHoldCell::kDetailHeight);
    Cell& c = *cell;
    c.viewOwner_ = add<ui::View>(*c.viewBg_, {8, 40, 70, 100});
    c.btnOwner_ = button(*c.viewOwner_, {10, 5, 50, 50});
    c.labOwnerCtrb_ = boxedLabel(*c.viewOwner_, {0, 60, 70, 20}, 12);
    c.btnInvent_ = button(*c.viewBg_, {85, 45, 60, 34}, "接受");
    c.btnInvent_->setBackgroundImage(ui::Image::named("hong"));
    c.btnReject_ = button(*c.viewBg_, {85, 95, 60, 34}, "拒绝");
    c.btnReject_->setBackgroundImage(ui::Image::named("invitation_no"));
    rightArea(c, {160, 8, 132, 134});
    c.labelValue_->superview()->setHidden(true);
    unused(c);
    return cell;
  }

  static std::shared_ptr<Cell> list() {
    auto cell = card(HouseHoldCell::kListIdentifier, HouseHoldCell::kListHeight);
    Cell& c = *cell;
    const double half = (c.viewBg_->frame().width() - 26) * 0.5;
    c.viewLeft_ = add<ui::View>(*c.viewBg_, {8, 34, half, 145});
    auto couple = add<ui::View>(*c.viewLeft_, {0, 10, 130, 60});
    c.btnOwner_ = button(*couple, {0, 5, 50, 50});
    c.imgHeart_ = add<ui::ImageView>(*couple, {55, 20, 20, 20});
    c.imgHeart_->setImage(ui::Image::named("house_heart"));
    c.btnParner_ = button(*couple, {80, 5, 50, 50});
    c.labelOwner_ = label(*c.viewLeft_, {0, 78, half / 2, 18}, 12);
    c.labelParnter_ = label(*c.viewLeft_, {half / 2, 78, half / 2, 18}, 12);
    c.labOwnerCtrb_ = boxedLabel(*c.viewLeft_, {5, 100, half / 2 - 10, 20}, 12);
    c.labParnterCtrb_ = boxedLabel(*c.viewLeft_, {half / 2 + 5, 100, half / 2 - 10, 20}, 12);
    c.btnInvent_ = button(*c.viewLeft_, {10, 40, half - 20, 40}, HouseHoldCell::kInviteTitle);
    rightArea(c, {half + 18, 34, half, 145});
    unused(c);
    return cell;
  }

  // Views a form does not show still exist, hidden, so every row has all of them.
  static void unused(Cell& c) {
    auto hidden = [&c](auto& view, auto make) {
      if (view) return;
      view = make();
      c.viewBg_->addSubview(view);
      view->setHidden(true);
    };
    hidden(c.viewOwner_, [] { return foundation::make<ui::View>(); });
    hidden(c.viewParner_, [] { return foundation::make<ui::View>(); });
    hidden(c.viewLeft_, [] { return foundation::make<ui::View>(); });
    hidden(c.btnParner_, [] { return foundation::make<ui::Button>(); });
    hidden(c.labelOwner_, [] { return foundation::make<ui::Label>(); });
    hidden(c.labelParnter_, [] { return foundation::make<ui::Label>(); });
    hidden(c.labParnterCtrb_, [] { return foundation::make<ui::Label>(); });
    hidden(c.btnReject_, [] { return foundation::make<ui::Button>(); });
    hidden(c.imgHeart_, [] { return foundation::make<ui::ImageView>(); });
  }
};

void HouseHoldCell::registerLayout() {
  ui::Nib::registerLayout(kLayoutName, [] {
    return ui::NibContents{{HouseHoldCellLayout::detail(), HouseHoldCellLayout::invitation(), HouseHoldCellLayout::list()},
                           nullptr};
  });
}
