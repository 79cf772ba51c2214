/*
 * Shows the house styles as tiles on a paged scroller, keeps one of them ticked and reports the
 * ticked one's kind code on confirmation. The styles table drives everything: createBottomView
 * copies its names into arrayItems_, and messageView turns each index into a picture and a tag. On
 * confirmation btnBuyClicked goes back from the tag to the name and from the name to the code.
 * btnSelect_ holds the current tick and is null until the first choice.
 */
#include "app/house/ShowHouseView.h"

#include <algorithm>

#include "app/house/HousePopup.h"
#include "app/house/HouseTiles.h"
#include "app/shell/AppGeneral.h"
#include "platform/foundation/format.h"
#include "platform/ui/application.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

// Each row holds the shown name, the picture and the kind code. Names must stay unique, because
// btnBuyClicked finds the code by the first matching name.
const std::vector<ShowHouseView::Style>& ShowHouseView::styles() {
  static const std::vector<Style> table{
      {"现代", "modern_1", "1"},
      {"中式", "chiniese_1", "2"},
      {"欧式", "european_1", "3"},
  };
  return table;
}

std::shared_ptr<ShowHouseView> ShowHouseView::ShowHouseViewWithModel(const std::shared_ptr<foundation::Object>&,
                                                                     Clicked clicked) {
  auto chooser = house_popup::present<ShowHouseView>(kPanelTag);
  if (!chooser) return nullptr;
  chooser->clicked_ = std::move(clicked);
  chooser->createBottomView();
  return chooser;
}

void ShowHouseView::awakeFromNib() { house_popup::dim(*this); }

void ShowHouseView::createBottomView() {
  const ui::Size screen = ui::Screen::main().bounds().size;
  const double W = screen.width;
  const double c = W - 40;
  if (viewBottom_) viewBottom_->removeFromSuperview();
  viewBottom_ = house_popup::container(*this, {W, 0, W, 0});
  const double P = house_popup::addTitle(*viewBottom_, "置办新房");
  // The height is 0 for now, since it depends on the tile size worked out below.
  panel_ = house_popup::addBox(*viewBottom_, {(W - c) / 2, P / 2, c, 0}, ui::Color::hex("fac78e"));

  // With c = 335 a tile is about 91.7 wide and the columns start at 20, 121.7 and 223.3, which
  // leaves 20 on the right.
  const double t = (c - 60) / 3;
  const double h = t + 30;
  scroView_ = foundation::make<ui::ScrollView>(ui::Rect{0, P / 2 + 10, c, (h + 10) * 2 + 10});
  scroView_->setPagingEnabled(true);
  scroView_->setDelegate(weakSelf<ShowHouseView>());
  panel_->addSubview(scroView_);
  // The 40 covers the scroller's lower padding of 10, a gap of 10 and the page control of 20. The
  // 65 covers the 45 high button and 20 below it.
  panel_->setFrame({(W - c) / 2, P / 2, c, (h + 10) * 2 + (P / 2 + 10) + 40 + 65});

  arrayItems_.clear();
  for (const Style& style : styles()) arrayItems_.emplace_back(style.name);
  const int count = static_cast<int>(arrayItems_.size());
  // Rounds up: 3 styles give 1 page, 9 still give 1 and 10 would give 2.
  const int pages = count / kTilesPerPage + (count % kTilesPerPage != 0 ? 1 : 0);
  scroView_->setContentSize({pages * scroView_->frame().width(), scroView_->frame().height()});
  tileButtons_.clear();
  for (int p = 0; p < pages; ++p) {
    const int onPage = std::min(kTilesPerPage, count - kTilesPerPage * p);
    for (int j = 0; j < onPage; ++j) {
      const int index = kTilesPerPage * p + j;
      // Pages lie side by side, each c wide like the scroll view's frame, so that paging stops at
      // the start of a page.
      const ui::Rect frame{c * p + 20 + (t + 10) * (j % 3), (h + 10) * (j / 3) + 10, t, h};
      scroView_->addSubview(messageView(frame, index, arrayItems_[static_cast<std::size_t>(index)]));
    }
  }

  pageControl_ = foundation::make<ui::PageControl>(ui::Rect{0, scroView_->frame().maxY() + 10, c, 20});
  pageControl_->setNumberOfPages(pages);
  pageControl_->setCurrentPageIndicatorTintColor(ui::Color::hex("fe4a7a"));
  pageControl_->setPageIndicatorTintColor(ui::Color::hex("fcbb00"));
  pageControl_->setCurrentPage(0);
  panel_->addSubview(pageControl_);
  // Read after the box got its final height; it becomes the container's height and centres it, 20
  // above the middle of the screen.
  const double H = panel_->frame().maxY();

  btnBuy_ = foundation::make<ui::Button>(ui::Rect{20, pageControl_->frame().maxY(), c - 40, 45});
  btnBuy_->setBackgroundImage(ui::Image::named("sign_in_upgrade"));
  btnBuy_->setTitle("确认购买");
  btnBuy_->setTitleColor(ui::Color::hex("fcbb00"));
  btnBuy_->addTarget(weakSelf<ShowHouseView>(), &ShowHouseView::btnBuyClicked, ui::ControlEvent::TouchUpInside);
  panel_->addSubview(btnBuy_);

  btnClose_ = house_popup::addCloseButton(*viewBottom_, *panel_);
  btnClose_->addTarget(weakSelf<ShowHouseView>(), &ShowHouseView::tapClicked, ui::ControlEvent::TouchUpInside);

  auto bottom = viewBottom_;
  const double screenHeight = screen.height;
  ui::View::animate(kAnimationDuration, [bottom, W, H, screenHeight] { bottom->setFrame({0, (screenHeight - H) / 2 - 20, W, H}); });
  awakeFromNib();
}

// The index must be valid in styles(). The tag built from it is what btnBuyClicked later reads
// back, and tileButtons_ keeps the order of the calls.
std::shared_ptr<ui::View> ShowHouseView::messageView(ui::Rect frame, int index, const std::string& name) {
  auto tile = house_tiles::shopTile(frame, kTileTagBase + index, name);
  tile.picture->setImage(ui::Image::named(styles()[static_cast<std::size_t>(index)].picture));
  tile.picture->addTarget(weakSelf<ShowHouseView>(), &ShowHouseView::btnChoiceClicked, ui::ControlEvent::TouchUpInside);
  tileButtons_.push_back(tile.picture);
  tile.price->setImage(ui::Image::named("coin_house"));
  tile.price->setTitle(foundation::format("%ld", static_cast<long>(AppGeneral::sharedInstance()->buyHouseCoin())));
  return tile.view;
}

// A tap on the tile already chosen keeps it chosen.
void ShowHouseView::btnChoiceClicked(ui::Button& sender) {
  auto check = std::dynamic_pointer_cast<ui::Button>(sender.viewWithTag(kCheckTag));
  // The new tick is set before the old one is cleared, so without this check a second tap on the
  // chosen tile would untick it.
  if (!check || check == btnSelect_) return;
  check->setSelected(true);
  if (btnSelect_) btnSelect_->setSelected(false);
  btnSelect_ = check;
}

void ShowHouseView::btnBuyClicked() {
  if (!btnSelect_) {
    AppGeneral::showMessage(kChooseFirstText, 0.5);
    return;
  }
  hiddenShareView();
  if (!clicked_) return;
  ui::View* picture = btnSelect_->superview();
  // The tick sits inside the tagged picture button: tag 202 gives index 2, the name "欧式" and the
  // code "3". A missing superview gives -1, and the block is not called.
  const int index = picture ? picture->tag() - kTileTagBase : -1;
  if (index < 0 || index >= static_cast<int>(arrayItems_.size())) return;
  const std::string& name = arrayItems_[static_cast<std::size_t>(index)];
  for (const Style& style : styles()) {
    if (name == style.name) {
      clicked_(style.kind);
      return;
    }
  }
}

void ShowHouseView::didEndDecelerating(ui::ScrollView& scroll) {
  // A width of 0 would make the division below meaningless. At width 335 an offset of 335 gives
  // page 1.
  if (&scroll != scroView_.get() || scroll.frame().width() <= 0) return;
  pageControl_->setCurrentPage(static_cast<int>(scroll.contentOffset().x / scroll.frame().width()));
}

void ShowHouseView::hiddenShareView() {
  const double W = ui::Screen::main().bounds().width();
  house_popup::close(self<ui::View>(), viewBottom_, {W, 0, 0, 0});
}
