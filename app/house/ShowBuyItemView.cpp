/*
 * Builds a sliding shop panel, fills it with pages of tiles fetched from the server, and passes
 * the ticked pieces on to the caller's block. createBottomView lays out the frame first and then
 * asks for the list, because setFurnitureList sizes its tiles from the scroll view and the row
 * count set there. A tile's tag carries its index in arrayItems_, which is how a tap finds its
 * piece and adds it to arrSelect_ or drops it. Both the close and the buy button end in
 * hiddenShareView; the buy button first needs something ticked and then calls the block.
 */
#include "app/house/ShowBuyItemView.h"

#include <algorithm>
#include <cmath>

#include "app/house/FurnitureItems.h"
#include "app/house/FurnitureMD.h"
#include "app/house/HousePopup.h"
#include "app/house/HouseTiles.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/models/FurnitureCategory.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "platform/foundation/format.h"
#include "platform/foundation/text.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

std::shared_ptr<ShowBuyItemView> ShowBuyItemView::ShowBuyItemViewWithModel(std::shared_ptr<FurnitureCategory> category,
                                                                           const std::string& title, Clicked clicked) {
  auto shop = house_popup::present<ShowBuyItemView>(kPanelTag);
  if (!shop) return nullptr;
  // Title and block are stored before createBottomView, which draws the title at once.
  shop->title_ = title;
  shop->clicked_ = std::move(clicked);
  shop->createBottomView(std::move(category));
  return shop;
}

void ShowBuyItemView::awakeFromNib() { house_popup::dim(*this); }

void ShowBuyItemView::createBottomView(std::shared_ptr<FurnitureCategory> category) {
  const ui::Size screen = ui::Screen::main().bounds().size;
  const double W = screen.width;
  const double A = W - 40;
  // Sets the panel's height below and the page size in setFurnitureList, so it has to be settled
  // before either is worked out.
  rowCount_ = screen.height > kTallScreen ? 3 : 2;
  furniTure_ = std::move(category);
  if (viewBottom_) viewBottom_->removeFromSuperview();
  viewBottom_ = house_popup::container(*this, {W, 0, W, 0});
  // A new category starts with nothing ticked, so pieces chosen from an earlier one can't reach
  // furnitureID.
  arrSelect_.clear();
  const double P = house_popup::addTitle(*viewBottom_, title_);
  // The height of 0 is provisional; the real one depends on tile size and row count and is set
  // once the scroll view exists.
  auto panel = house_popup::addBox(*viewBottom_, {(W - A) / 2, P / 2, A, 0}, ui::Color::hex("fac78e"));

  // The 64 points are two side margins of 20 and two gaps of 12 between three tiles. A 320-point
  // screen gives A = 280 and w = 72.
  const double w = (A - 64) / 3;
  scroView_ = foundation::make<ui::ScrollView>(ui::Rect{0, P / 2 + 10, A, (w + 40) * rowCount_ + 10});
  scroView_->setPagingEnabled(true);
  scroView_->setShowsHorizontalScrollIndicator(false);
  scroView_->setDelegate(weakSelf<ShowBuyItemView>());
  panel->addSubview(scroView_);
  // The 40 covers the scroll view's spare 10, the gap of 10 and the page control's 20; the 65 is
  // the 45-point button and 20 of space below it.
  panel->setFrame({(W - A) / 2, P / 2, A, P / 2 + 10 + (w + 40) * rowCount_ + 40 + 65});

  pageControl_ = foundation::make<ui::PageControl>(ui::Rect{0, scroView_->frame().maxY() + 10, A, 20});
  pageControl_->setCurrentPageIndicatorTintColor(ui::Color::hex("fe4a7a"));
  pageControl_->setPageIndicatorTintColor(ui::Color::hex("fcbb00"));
  pageControl_->setCurrentPage(0);
  panel->addSubview(pageControl_);
  const double H = panel->frame().maxY();

  btnBuy_ = foundation::make<ui::Button>(ui::Rect{20, pageControl_->frame().maxY(), A - 40, 45});
  btnBuy_->setBackgroundImage(ui::Image::named("sign_in_upgrade"));
  btnBuy_->setTitle("确认购买");
  btnBuy_->setTitleColor(ui::Color::hex("fcbb00"));
  btnBuy_->addTarget(weakSelf<ShowBuyItemView>(), &ShowBuyItemView::btnBuyClicked, ui::ControlEvent::TouchUpInside);
  panel->addSubview(btnBuy_);

  btnClose_ = house_popup::addCloseButton(*viewBottom_, *panel);
  btnClose_->addTarget(weakSelf<ShowBuyItemView>(), &ShowBuyItemView::tapClicked, ui::ControlEvent::TouchUpInside);

  auto bottom = viewBottom_;
  const double screenHeight = screen.height;
  // The container starts one screen width to the right and slides to 20 points above centre: a
  // screen height of 568 and an H of 428 put its top at 50.
  ui::View::animate(kAnimationDuration, [bottom, W, H, screenHeight] { bottom->setFrame({0, (screenHeight - H) / 2 - 20, W, H}); });
  awakeFromNib();
  getFurnitureList();
}

void ShowBuyItemView::getFurnitureList() {
  if (!furniTure_) return;
  HYActivityIndicator::startActivityAnimation(*this);
  // The answer may come after the shop has closed. The weak pointer lets the block drop it then
  // and doesn't keep the shop alive.
  std::weak_ptr<ShowBuyItemView> weak = weakSelf<ShowBuyItemView>();
  NetWorkConnect::manager()->postDataWith({{"category_id", furniTure_->categoryId()}}, kListPath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            auto shop = weak.lock();
                                            if (!shop) return;
                                            const auto list = FurnitureMD::modelObjectWithDictionary(reply);
                                            // Another result code leaves the grid as it was.
                                            if (resultCode(list->result()) == kResultSuccess) shop->setFurnitureList(list->items());
                                          });
}

// Null entries are dropped first, so that indexes, tags and the page count agree with arrayItems_.
void ShowBuyItemView::setFurnitureList(const std::vector<std::shared_ptr<FurnitureItems>>& items) {
  arrayItems_.clear();
  for (const auto& piece : items) {
    if (piece) arrayItems_.push_back(piece);
  }
  // The list holds the picture buttons; removing a button's superview takes the whole tile away
  // with it.
  for (const auto& tile : tileButtons_) {
    if (auto* view = tile->superview()) view->removeFromSuperview();
  }
  tileButtons_.clear();
  const int count = static_cast<int>(arrayItems_.size());
  const int perPage = rowCount_ * 3;
  // Rounds up: 10 pieces at 9 a page give 1 + 1 = 2 pages, the second with a single tile. An empty
  // list gives 0 pages and no tiles.
  const int pages = count / perPage + (count % perPage != 0 ? 1 : 0);
  const double A = scroView_->frame().width();
  scroView_->setContentSize({pages * A, scroView_->frame().height()});
  scroView_->setShowsHorizontalScrollIndicator(false);
  scroView_->setShowsVerticalScrollIndicator(false);
  pageControl_->setNumberOfPages(pages);
  const double w = (A - 64) / 3;
  for (int p = 0; p < pages; ++p) {
    const int onPage = std::min(perPage, count - perPage * p);
    for (int j = 0; j < onPage; ++j) {
      const int index = perPage * p + j;
      // Column is j % 3, row is j / 3, and a page adds A to x. With A = 280, w = 72 and 9 a page,
      // index 13 is p = 1, j = 4, so x = 280 + 20 + 84 = 384 and y = 112 + 10 = 122.
      const ui::Rect frame{A * p + 20 + (w + 12) * (j % 3), (w + 40) * (j / 3) + 10, w, w + 30};
      scroView_->addSubview(messageView(frame, index, *arrayItems_[static_cast<std::size_t>(index)]));
    }
  }
}

std::shared_ptr<ui::View> ShowBuyItemView::messageView(ui::Rect frame, int index, const FurnitureItems& piece) {
  auto tile = house_tiles::shopTile(frame, kTileTagBase + index, piece.name());
  ui::WebImage::setImage(*tile.picture, piece.imagePath(), nullptr);
  tile.picture->addTarget(weakSelf<ShowBuyItemView>(), &ShowBuyItemView::btnChoiceClicked, ui::ControlEvent::TouchUpInside);
  tileButtons_.push_back(tile.picture);
  if (piece.isTempFree() != 0) {
    tile.price->setTitle(kFreeText);
  } else {
    tile.price->setImage(ui::Image::named("coin_house"));
    // A fractional price is cut, not rounded: 12.9 shows as 12.
    tile.price->setTitle(foundation::format("%ld", static_cast<long>(std::trunc(piece.coinPrice()))));
  }
  return tile.view;
}

// Flips the check mark inside the tapped picture, then brings arrSelect_ in line with it. The
// search compares pointers, not ids, and the membership tests keep a piece from being added twice
// or erased when absent.
void ShowBuyItemView::btnChoiceClicked(ui::Button& sender) {
  auto check = std::dynamic_pointer_cast<ui::Button>(sender.viewWithTag(house_tiles::kCheckTag));
  const int index = sender.tag() - kTileTagBase;
  if (!check || index < 0 || index >= static_cast<int>(arrayItems_.size())) return;
  check->setSelected(!check->isSelected());
  const auto& piece = arrayItems_[static_cast<std::size_t>(index)];
  const auto ticked = std::find(arrSelect_.begin(), arrSelect_.end(), piece);
  if (check->isSelected() && ticked == arrSelect_.end()) {
    arrSelect_.push_back(piece);
  } else if (!check->isSelected() && ticked != arrSelect_.end()) {
    arrSelect_.erase(ticked);
  }
}

void ShowBuyItemView::btnBuyClicked() {
  if (arrSelect_.empty()) {
    AppGeneral::showMessage(foundation::format("请选择%@", foundation::text::replaceAll(title_, "购买", "")), 0.5);
    return;
  }
  // The ids are read after closing has begun, so hiddenShareView must leave arrSelect_ alone.
  hiddenShareView();
  if (clicked_) clicked_(furnitureID());
}

std::string ShowBuyItemView::furnitureID() const {
  std::string ids;
  for (const auto& piece : arrSelect_) ids += piece->furnitureId() + ",";
  // Drops the last comma: ids 3 and 7 build "3,7," and return "3,7". The test matters because
  // pop_back on an empty string is undefined.
  if (!ids.empty()) ids.pop_back();
  return ids;
}

void ShowBuyItemView::didEndDecelerating(ui::ScrollView& scroll) {
  if (&scroll != scroView_.get() || scroll.frame().width() <= 0) return;
  // An offset of 560 on a 280-point page gives page 2, counted from 0. The width test above keeps
  // the division away from zero.
  pageControl_->setCurrentPage(static_cast<int>(scroll.contentOffset().x / scroll.frame().width()));
}

void ShowBuyItemView::hiddenShareView() {
  const double W = ui::Screen::main().bounds().width();
  house_popup::close(self<ui::View>(), viewBottom_, {W, 0, 0, 0});
}
