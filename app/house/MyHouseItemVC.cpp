/*
 * Shows the user's pieces of one furniture category in a house and lets the user buy more.
 * furniTure_ supplies the category and house ids of the requests; without it nothing is loaded or
 * bought. createBottomView lays out the panel and stores the measures from which setMyFurniture
 * places a new scroll view for each successful list. A purchase goes from btnBuyClicked through
 * the popup's callback to buyFurniture and onBought, which loads the list again and notifies the
 * house detail.
 */
#include "app/house/MyHouseItemVC.h"

#include <algorithm>

#include "app/house/FurnitureItems.h"
#include "app/house/FurnitureMD.h"
#include "app/house/HouseNotifications.h"
#include "app/house/HousePopup.h"
#include "app/house/HouseScreenActions.h"
#include "app/house/HouseTiles.h"
#include "app/house/ShowBuyItemView.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/CoinNotEnough.h"
#include "app/shell/models/FurnitureCategory.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/models/HouseDetailMD.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/screens/WebviewDetailsVC.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

void MyHouseItemVC::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavStaus(1, HouseDetailMD::kDefaultHouseName, true);
  setAutomaticallyAdjustsScrollViewInsets(false);
  view()->setBackgroundColor(ui::Color::hex("fe4a7a"));
  // The panel must exist before the list is requested, because the reply places its scroll view in
  // viewBg_ with measures set here.
  createBottomView();
  getMyfurniture();
  // Without a title the default house name set above stays in the bar.
  if (!titleStr_.empty()) changeTitle(titleStr_);
}

void MyHouseItemVC::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  house_actions::showClearBar(*this);
}

void MyHouseItemVC::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  house_actions::restoreBar(*this);
}

void MyHouseItemVC::createBottomView() {
  const ui::Size screen = ui::Screen::main().bounds().size;
  const double W = screen.width;
  const double f = W - 30;
  const double Q = screen.height - 110;
  // On a screen of 375 by 667 this is 345 wide and 557 high, with 15 points free on either side
  // and, from y 64 to 621, 46 below.
  viewBottom_ = foundation::make<ui::View>(ui::Rect{(W - f) / 2, 64, f, Q});
  viewBottom_->setBackgroundColor(ui::Color::clear());
  view()->addSubview(viewBottom_);
  // The category may be missing, in which case the title is just "我的".
  const std::string name = furniTure_ ? furniTure_->categoryName() : "";
  const double P = house_popup::addTitle(*viewBottom_, foundation::format("%@%@", "我的", name), f,
                                         ui::Font::named("Helvetica-Bold", 20));
  // Whatever P is, the panel ends 22.5 points above the bottom of viewBottom_. The buy button, 45
  // high, is centred on that edge and so ends exactly at the bottom: with Q at 557 the edge is at
  // 534.5 and the button runs from 512 to 557.
  const double panelHeight = Q - 22.5 - P / 2;
  viewBg_ = house_popup::addBox(*viewBottom_, {0, P / 2, f, panelHeight}, ui::Color::hex("fac78e"));

  btnHelp_ = foundation::make<ui::Button>(ui::Rect{f - 50, 10, 40, 40});
  btnHelp_->setImage(ui::Image::named("house_help"));
  btnHelp_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
  btnHelp_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Top);
  btnHelp_->addTarget(weakSelf<MyHouseItemVC>(), &MyHouseItemVC::btnHelpClicked, ui::ControlEvent::TouchUpInside);
  viewBg_->addSubview(btnHelp_);

  // Both measures are in the panel's own coordinates, and together they end at panelHeight - 22.5,
  // the top of the buy button. With Q at 557 and P at 40, the panel is 514.5 high, and the scroll
  // area starts at 30, is 462 high and ends at 492.
  scroViewOrginy_ = P / 2 + 10;
  scroViewHeight_ = panelHeight - 22.5 - P / 2 - 10;

  btnBuy_ = foundation::make<ui::Button>(ui::Rect{20, viewBg_->frame().maxY() - 22.5, f - 40, 45});
  btnBuy_->setBackgroundImage(ui::Image::named("direct_upgrade"));
  btnBuy_->setTitle("购 买");
  btnBuy_->setTitleColor(ui::Color::hex("fe4a7a"));
  btnBuy_->addTarget(weakSelf<MyHouseItemVC>(), &MyHouseItemVC::btnBuyClicked, ui::ControlEvent::TouchUpInside);
  viewBottom_->addSubview(btnBuy_);
}

void MyHouseItemVC::getMyfurniture() {
  if (!furniTure_) return;
  HYActivityIndicator::startActivityAnimation(*view());
  std::weak_ptr<MyHouseItemVC> weak = weakSelf<MyHouseItemVC>();
  NetWorkConnect::manager()->postDataWith(
      {{"category_id", furniTure_->categoryId()}, {"house_id", furniTure_->houseID()}}, kListPath,
      [weak](const foundation::Value& reply, const auto&) {
        auto screen = weak.lock();
        if (!screen) return;
        const auto list = FurnitureMD::modelObjectWithDictionary(reply);
        // A failed request leaves the pieces shown before in place, since only a success rebuilds
        // the scroll view.
        if (resultCode(list->result()) == kResultSuccess) screen->setMyFurniture(list->items());
        // After a failure this is the old scroll view, whose pull-down header would otherwise stay
        // open. It is still null when the first request fails.
        if (screen->scroView_) screen->scroView_->refresh().headerEndRefreshing();
      });
}

void MyHouseItemVC::setDefaltView() {
  const double W = ui::Screen::main().bounds().width();
  defaltView_ = foundation::make<DefaultView>(ui::Rect{0, 104, W - 30, 300}, "item_empty", kEmptyText, "");
  defaltView_->labelMessage()->setTextColor(ui::Color::white());
}

void MyHouseItemVC::setMyFurniture(const std::vector<std::shared_ptr<FurnitureItems>>& items) {
  // The old scroll view goes with its tiles; left in place, it would lie in the panel together
  // with the new one.
  if (scroView_) scroView_->removeFromSuperview();
  if (!defaltView_) setDefaltView();
  scroView_ = foundation::make<ui::ScrollView>(ui::Rect{0, scroViewOrginy_, viewBottom_->frame().width(), scroViewHeight_});
  viewBg_->addSubview(scroView_);
  // Added last, the scroll view would cover the help button where the two overlap; at the back it
  // leaves the button visible and open to taps.
  viewBg_->sendSubviewToBack(scroView_.get());
  scroView_->addSubview(defaltView_);
  std::weak_ptr<MyHouseItemVC> weak = weakSelf<MyHouseItemVC>();
  // The screen owns the scroll view and with it this handler, so a strong pointer here would make
  // a cycle and keep both alive.
  scroView_->refresh().addHeader([weak] {
    if (auto screen = weak.lock()) screen->refreashList();
  });

  const double S = scroView_->frame().width();
  // The 70 points are two gaps of 20 between three columns and 15 at either side. For a width of
  // 345 a tile is 275 / 3, about 91.7 wide.
  const double w = (S - 70) / 3;
  double bottom = w + 10;
  int index = 0;
  for (const auto& piece : items) {
    if (!piece) continue;
    // Column and row come from the remainder and the whole quotient: index 4 is column 1 of row 1,
    // at x about 126.7 and y about 136.7 for a tile width of 91.7. The height of w + 10 takes in
    // the name label that hangs below the picture, and leaves 15 points between rows.
    const ui::Rect frame{(w + 20) * (index % 3) + 15, (w + 25) * (index / 3) + 20, w, w + 10};
    auto tile = messageView(frame, kTileIndexBase + index, *piece);
    scroView_->addSubview(tile);
    bottom = tile->frame().maxY();
    // Counts only the tiles placed, so a null piece leaves no hole in the grid, and a list of
    // nothing but null pieces shows the empty view.
    ++index;
  }
  defaltView_->setHidden(index > 0);
  // The content is at least 10 points taller than the scroll view, so a short list can still be
  // scrolled: one row ending at about 121.7 in a height of 462 gives 472.
  scroView_->setContentSize({viewBottom_->frame().width(), std::max(scroView_->frame().height(), bottom) + 10});
}

std::shared_ptr<ui::View> MyHouseItemVC::messageView(ui::Rect frame, int index, const FurnitureItems& piece) {
  // The tag is the sum of both bases and the tile's position, as the index passed in already
  // includes kTileIndexBase.
  auto tile = house_tiles::categoryTile(frame, kTileTagBase + index, piece.name());
  ui::WebImage::setImage(*tile.picture, piece.imagePath(), nullptr);
  return tile.view;
}

void MyHouseItemVC::btnBuyClicked(ui::Button&) {
  if (!furniTure_) return;
  std::weak_ptr<MyHouseItemVC> weak = weakSelf<MyHouseItemVC>();
  ShowBuyItemView::ShowBuyItemViewWithModel(furniTure_, foundation::format("%@%@", "购买", furniTure_->categoryName()),
                                            [weak](const std::string& furnitureIDs) {
                                              if (auto screen = weak.lock()) screen->buyFurniture(furnitureIDs);
                                            });
}

void MyHouseItemVC::buyFurniture(const std::string& furnitureIDs) {
  // Checked again here, since this method is also reached from the popup's callback, some time
  // after btnBuyClicked made its own check.
  if (!furniTure_) return;
  HYActivityIndicator::startActivityAnimation(*view());
  std::weak_ptr<MyHouseItemVC> weak = weakSelf<MyHouseItemVC>();
  NetWorkConnect::manager()->postDataWith({{"furniture_id", furnitureIDs}, {"house_id", furniTure_->houseID()}}, kBuyFurniturePath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            if (auto screen = weak.lock()) screen->onBought(reply);
                                          });
}

// The purchase is a quiet path: the alert is the only message. An answer without a message (a
// request that failed on its way) gets the client's data-error text, never an empty alert.
void MyHouseItemVC::onBought(const foundation::Value& reply) {
  const auto result = replyResult(reply);
  if (result == kResultSuccess) {
    AppGeneral::showMessage(kBoughtText, 0.5);
    // Fetches the list again rather than adding the pieces here, so the grid shows what the server
    // now holds.
    getMyfurniture();
    foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshHouseDetail);
    return;
  }
  const std::string message = replyMessage(reply);
  CoinNotEnough::ShowLackCoinAlertWithVC(*this, result, message.empty() ? kDataErrorText : message);
}

void MyHouseItemVC::btnHelpClicked() {
  auto navigation = navigationController();
  if (!navigation) return;
  auto guide = foundation::make<WebviewDetailsVC>();
  guide->setIsHouseGuide(true);
  // Has to be set before the push, which is when the navigation controller reads it.
  guide->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(guide, true);
}
