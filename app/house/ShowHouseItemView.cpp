/*
 * Lays out a panel of category tiles and slides it in from the right. The factory gets the panel
 * from house_popup, stores the block and then builds the content, whose container starts past the
 * right screen edge. The buy button, the help button and a tap all close through hiddenShareView,
 * and the buy button then runs the block.
 */
#include "app/house/ShowHouseItemView.h"

#include <algorithm>

#include "app/house/HousePopup.h"
#include "app/house/HouseTiles.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen.h"

// The position in this list sets a tile's column, row and tag: 300 for the first name, 306 for the
// seventh.
const std::vector<std::string>& ShowHouseItemView::categoryNames() {
  static const std::vector<std::string> names{"家具", "家电", "餐具", "服装", "生活用品", "交通工具", "宠物"};
  return names;
}

std::shared_ptr<ShowHouseItemView> ShowHouseItemView::ShowHouseItemViewWithModel(const std::shared_ptr<foundation::Object>&,
                                                                                 Clicked clicked) {
  auto panel = house_popup::present<ShowHouseItemView>(kPanelTag);
  if (!panel) return nullptr;
  panel->clicked_ = std::move(clicked);
  panel->createBottomView();
  return panel;
}

void ShowHouseItemView::awakeFromNib() { house_popup::dim(*this); }

void ShowHouseItemView::createBottomView() {
  const ui::Size screen = ui::Screen::main().bounds().size;
  const double W = screen.width;
  const double V = W - 40;
  title_ = kTitle;
  if (viewBottom_) viewBottom_->removeFromSuperview();
  viewBottom_ = house_popup::container(*this, {W, 0, W, 0});
  const double P = house_popup::addTitle(*viewBottom_, title_, V, ui::Font::system(20));
  // The box ends 22.5 above the container's final bottom, so the 45 high buy button straddles its
  // edge. On a 667 high screen the container is 547 high, the box ends at 524.5 and the button
  // runs from 502 to 547.
  const double panelHeight = (screen.height - 120) - 22.5 - P / 2;
  auto panel = house_popup::addBox(*viewBottom_, {0, P / 2, V, panelHeight}, ui::Color::hex("fac78e"));

  btnHelp_ = foundation::make<ui::Button>(ui::Rect{V - 50, 10, 40, 40});
  btnHelp_->setImage(ui::Image::named("house_help"));
  btnHelp_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
  btnHelp_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Top);
  btnHelp_->addTarget(weakSelf<ShowHouseItemView>(), &ShowHouseItemView::tapClicked, ui::ControlEvent::TouchUpInside);
  panel->addSubview(btnHelp_);

  scroView_ = foundation::make<ui::ScrollView>(ui::Rect{0, P / 2 + 10, V, panelHeight - 22.5});
  panel->addSubview(scroView_);
  // Added after the help button, the scroll view would cover it where they overlap.
  panel->sendSubviewToBack(scroView_.get());
  const double S = scroView_->frame().width();
  // A width of 335 gives tiles of about 88.3, starting at 15, 123.3 and 231.7, with 15 left on the
  // right.
  const double t = (S - 70) / 3;
  double bottom = 0;
  const auto& names = categoryNames();
  for (std::size_t k = 0; k < names.size(); ++k) {
    const int index = static_cast<int>(k);
    const ui::Rect frame{(t + 20) * (index % 3) + 15, (t + 25) * (index / 3) + 20, t, t + 10};
    auto tile = house_tiles::categoryTile(frame, kTileTagBase + kTileIndexBase + index, names[k]);
    scroView_->addSubview(tile.view);
    bottom = tile.view->frame().maxY();
  }
  // The last tile is in the lowest row, so its end is the end of all tiles. The extra 10 keeps the
  // content taller than the frame even when the tiles fit.
  scroView_->setContentSize({S, std::max(scroView_->frame().height(), bottom) + 10});

  btnBuy_ = foundation::make<ui::Button>(ui::Rect{20, panel->frame().maxY() - 22.5, V - 40, 45});
  btnBuy_->setBackgroundImage(ui::Image::named("direct_upgrade"));
  btnBuy_->setTitle("购 买");
  btnBuy_->setTitleColor(ui::Color::hex("fe4a7a"));
  btnBuy_->addTarget(weakSelf<ShowHouseItemView>(), &ShowHouseItemView::btnBuyClicked, ui::ControlEvent::TouchUpInside);
  viewBottom_->addSubview(btnBuy_);

  auto tap = foundation::make<ui::TapGestureRecognizer>();
  tap->addTarget(weakSelf<ShowHouseItemView>(), &ShowHouseItemView::tapClicked);
  addGestureRecognizer(tap);

  auto moving = viewBottom_;
  const double height = screen.height - 120;
  ui::View::animate(kAnimationDuration, [moving, W, V, height] { moving->setFrame({(W - V) / 2, 70, V, height}); });
  awakeFromNib();
}

void ShowHouseItemView::btnBuyClicked() {
  hiddenShareView();
  if (clicked_) clicked_();
}

void ShowHouseItemView::hiddenShareView() {
  const double W = ui::Screen::main().bounds().width();
  house_popup::close(self<ui::View>(), viewBottom_, {W, 0, 0, 0});
}
