/*
 * Tests the screen showing the furniture a user owns in one category of a house, and buying more
 * through the shop panel. The fixture stocks the shop before each test, and the tests open the
 * screen, tick tiles, confirm the purchase and settle. A successful purchase is followed from the
 * request through the toast and the notification to the reloaded grid. The other tests cover
 * purchases that fail, a list that fails and a panel that outlives its screen.
 */
#include "app/house/MyHouseItemVC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/house/ShowBuyItemView.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/views/CoinNotEnough.h"
#include "app/shell/models/FurnitureCategory.h"
#include "app/shell/models/HouseDetailMD.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/screens/WebviewDetailsVC.h"
#include "tests/app/house/house_fixture.h"

namespace {

using demo::HouseHandlers;

class MyFurniture : public HouseScreens {
 protected:
  void SetUp() override {
    HouseScreens::SetUp();
    // A fatal assertion in the base set-up returns only from that function, so the failure has to
    // be asked for here before the demo server is used.
    if (HasFatalFailure()) return;
    // The shop is stocked for category 11, the id that the opened screen asks for; with another id
    // the panel would have no tiles to tick.
    houses->setShop("11", {piece("f1", 10), piece("f2", 20), piece("f3", 30), piece("f4", 40)});
  }

  static foundation::Value piece(const std::string& id, double price) {
    return {{"furniture_id", id}, {"name", "件" + id}, {"coin_price", price}, {"is_temp_free", 0}, {"image_path", ""}};
  }

  // Category id and house id travel in the category object, and the screen takes them from there
  // for its requests. The title is the house's name and may be empty.
  std::shared_ptr<MyHouseItemVC> openFurniture(const std::string& title = "小窝") {
    auto category = foundation::make<FurnitureCategory>();
    category->setCategoryId("11");
    category->setCategoryName("家电");
    category->setHouseID("7");
    auto furniture = foundation::make<MyHouseItemVC>();
    furniture->setFurniTure(category);
    furniture->setTitleStr(title);
    screen = open(furniture);
    return screen;
  }

  // Buys through the shop: ticks the shop's tiles of these indices in order and confirms.
  void buyThroughShop(const std::vector<int>& ticks) {
    // The panel fills from a server answer, so its tiles can be tapped only after the first
    // settle; the second lets the purchase and the reload finish.
    h.tap(screen->btnBuy());
    settle();
    auto shop = h.find<ShowBuyItemView>();
    ASSERT_TRUE(shop);
    // The panel's title is built from the category name set when the screen was opened.
    EXPECT_EQ(shop->title(), "购买家电");
    for (int index : ticks) h.tap(shop->tileButtons()[static_cast<std::size_t>(index)]);
    h.tap(shop->btnBuy());
    settle();
  }

  // The tiles of owned pieces in the grid.
  int tiles() const {
    int count = 0;
    // Before the grid exists there are no tiles, and counting must not touch a null view.
    if (!screen->scroView()) return 0;
    for (const auto& view : screen->scroView()->subviews()) {
      // The scroll view may hold other subviews, so tiles are recognised by their tag: the tag
      // base plus the index base is the lowest a tile can have.
      if (view->tag() >= MyHouseItemVC::kTileTagBase + MyHouseItemVC::kTileIndexBase) ++count;
    }
    return count;
  }

  std::shared_ptr<MyHouseItemVC> screen;
};

TEST_F(MyFurniture, NothingOwnedShowsTheEmptyState) {
  openFurniture();
  ASSERT_TRUE(screen->defaltView());
  EXPECT_FALSE(screen->defaltView()->isHidden());
  EXPECT_TRUE(h.exists(testkit::byText(MyHouseItemVC::kEmptyText)));
  EXPECT_EQ(tiles(), 0);
  const auto request = received(HouseHandlers::kOwnedFurniturePath).back();
  // The request must name both the category and the house, since the same category can be open for
  // different houses.
  EXPECT_EQ(request.param("category_id"), "11");
  EXPECT_EQ(request.param("house_id"), "7");
  EXPECT_TRUE(h.exists(testkit::byText("我的家电")));
}

TEST_F(MyFurniture, BuyingSeveralPiecesSendsTheirIdsInTickOrderAndReloads) {
  houses->setCoins(1000);
  openFurniture();
  h.notifications().clear();
  // Ticks 2, 0, 1 are the pieces f3, f1, f2. The ids are joined by commas in that order, not
  // sorted by position, and go out in one request.
  buyThroughShop({2, 0, 1});
  ASSERT_EQ(received(HouseHandlers::kBuyFurniturePath).size(), 1u);
  EXPECT_EQ(received(HouseHandlers::kBuyFurniturePath).back().param("furniture_id"), "f3,f1,f2");
  EXPECT_EQ(received(HouseHandlers::kBuyFurniturePath).back().param("house_id"), "7");
  EXPECT_TRUE(h.overlays().showing(MyHouseItemVC::kBoughtText));
  EXPECT_EQ(h.notifications().count(kNotificationRefreshHouseDetail), 1u);
  EXPECT_EQ(tiles(), 3);
  EXPECT_TRUE(screen->defaltView()->isHidden());

  h.advance(1);  // the toast
  buyThroughShop({3});
  EXPECT_EQ(received(HouseHandlers::kBuyFurniturePath).back().param("furniture_id"), "f4");
  EXPECT_EQ(tiles(), 4) << "a second row of one";
  // The first purchase costs 30 + 10 + 20 = 60 and the second 40, so 1000 coins end at 900.
  EXPECT_EQ(houses->coins(), 900);
}

// No coins are granted here, so even the piece for 10 is out of reach. Nothing was bought, hence
// no list request and no refresh of the house detail.
TEST_F(MyFurniture, APurchaseShortOfCoinsShowsTheCoinAlertAndDoesNotReload) {
  openFurniture();
  const auto lists = received(HouseHandlers::kOwnedFurniturePath).size();
  h.notifications().clear();
  buyThroughShop({0});
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().message(), CoinNotEnough::kCoinsShortText);
  EXPECT_FALSE(h.overlays().everShowed(HouseHandlers::kCoinsShortText)) << "the purchase is a quiet path";
  EXPECT_EQ(received(HouseHandlers::kOwnedFurniturePath).size(), lists);
  EXPECT_EQ(h.notifications().count(kNotificationRefreshHouseDetail), 0u);
}

TEST_F(MyFurniture, AFailedPurchaseShowsAnErrorNotAnEmptyAlert) {
  openFurniture();
  // The 500 answer has no body and so no message to show; the alert falls back to the general data
  // error text. The purchase is called directly because the shop panel plays no part in this.
  houses->scriptNext(HouseHandlers::kBuyFurniturePath, demo::ServerReply::raw("", 500));
  screen->buyFurniture("f1");
  settle();
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().message(), kDataErrorText);
}

TEST_F(MyFurniture, TheHouseNameReplacesTheTitleUnlessEmpty) {
  // Both titles run through one check: a name is shown as it is, and an empty one gives way to the
  // default house name.
  for (const char* title : {"小窝", ""}) {
    openFurniture(title);
    EXPECT_EQ(screen->labelTitle()->text(), *title ? title : HouseDetailMD::kDefaultHouseName);
  }
}

TEST_F(MyFurniture, AFailedListKeepsTheGridAndPullingDownReloads) {
  houses->setCoins(1000);
  openFurniture();
  // One piece is bought first so that there is a grid to lose; with an empty grid a wiped screen
  // would look the same as a kept one.
  buyThroughShop({0});
  ASSERT_EQ(tiles(), 1);
  h.advance(1);
  houses->scriptNext(HouseHandlers::kOwnedFurniturePath, demo::ServerReply::raw("", 500));
  h.pullDown(screen->scroView());
  settle();
  EXPECT_EQ(tiles(), 1);
  // The refresh header must also stop after a failure, or it would stay spinning above the kept
  // grid.
  EXPECT_FALSE(screen->scroView()->refresh().isHeaderRefreshing());
}

TEST_F(MyFurniture, TheHelpButtonOpensTheHouseGuide) {
  openFurniture();
  h.tap(screen->btnHelp());
  EXPECT_TRUE(std::dynamic_pointer_cast<WebviewDetailsVC>(pushed()));
}

TEST_F(MyFurniture, APurchaseConfirmedAfterTheScreenClosedSendsNothing) {
  openFurniture();
  h.tap(screen->btnBuy());
  settle();
  auto shop = h.find<ShowBuyItemView>();
  ASSERT_TRUE(shop);
  h.tap(shop->tileButtons()[0]);
  // The navigation stack, the shown controller and the fixture's own pointer are let go in turn,
  // so that none of them keeps the furniture screen alive. The local shop pointer still holds the
  // panel, whose confirm button is then tapped with no screen behind it.
  stack.reset();
  h.show(foundation::make<ui::ViewController>());
  screen.reset();
  h.tap(shop->btnBuy());
  settle();
  EXPECT_TRUE(received(HouseHandlers::kBuyFurniturePath).empty());
}

}  // namespace
