/*
 * Drives the furniture shop popup from the server's stock to the block that receives the purchase.
 * A test stocks category "11" on the demo server first, because the popup asks for its list when
 * it opens; openShop() then waits for the answer and the opening animation. Taps go through tick()
 * and the buy button, and the ids come back through the block into delivered. The last tests check
 * how the shop and the category panel take each other's place on the window.
 */
#include "app/house/ShowBuyItemView.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/house/ShowHouseItemView.h"
#include "app/shell/models/FurnitureCategory.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_controller.h"
#include "tests/app/house/house_fixture.h"

namespace {

using demo::HouseHandlers;

class FurnitureShop : public HouseScreens {
 protected:
  void SetUp() override {
    HouseScreens::SetUp();
    // A failed ASSERT in the base SetUp() returns only from that function, so this check keeps the
    // rest from running on a fixture that is not ready.
    if (HasFatalFailure()) return;
    h.show(foundation::make<ui::ViewController>());
  }

  static foundation::Value piece(int id, double price = 10, int free = 0) {
    return {{"furniture_id", "id" + std::to_string(id)}, {"name", "件" + std::to_string(id)},
            {"coin_price", price}, {"is_temp_free", free}, {"image_path", ""}};
  }

  // Ids start at 1 while tile indexes start at 0, so the tile at index 2 holds "id3".
  void stock(int count) {
    std::vector<foundation::Value> pieces;
    for (int i = 1; i <= count; ++i) pieces.push_back(piece(i));
    houses->setShop("11", std::move(pieces));
  }

  std::shared_ptr<ShowBuyItemView> openShop() {
    auto category = foundation::make<FurnitureCategory>();
    category->setCategoryId("11");
    category->setCategoryName("家具");
    auto shop = ShowBuyItemView::ShowBuyItemViewWithModel(category, "购买家具", [this](const std::string& ids) {
      delivered = ids;
    });
    // The list has to be answered before the tiles exist, and the animation has to end before taps
    // are aimed at them.
    settle();
    h.advance(ShowBuyItemView::kAnimationDuration);
    return shop;
  }

  // Scrolls the tile's box to 20 points from the left edge before tapping, since a tile on a later
  // page lies outside the visible part. A second call with the same index takes the tick away
  // again.
  void tick(const ShowBuyItemView& shop, int index) {
    auto tile = shop.tileButtons()[static_cast<std::size_t>(index)];
    h.scrollTo(shop.scroView(), {tile->superview()->frame().minX() - 20, 0});
    h.tap(tile);
  }

  // Stays empty until the block runs, which tells "never called" apart from "called with an empty
  // string".
  std::optional<std::string> delivered;
};

// A page holds three tiles a row: two rows at height 480 make 6, so 7 pieces need two pages, while
// at 568 three rows take 9 on one page and the tenth starts another. No pieces means no pages and
// a content width of 0.
TEST_F(FurnitureShop, AShortScreenShowsSixTilesAPageATallerOneNine) {
  struct Case {
    double height;
    int rows;
    int pieces;
    int pages;
  };
  for (const Case& c : {Case{480, 2, 7, 2}, Case{568, 3, 9, 1}, Case{568, 3, 10, 2}, Case{667, 3, 0, 0}}) {
    ui::Screen::main().setSizeForTest({320, c.height});
    stock(c.pieces);
    auto shop = openShop();
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->rowCount(), c.rows) << c.height;
    EXPECT_EQ(shop->pageControl()->numberOfPages(), c.pages) << c.height << " " << c.pieces;
    EXPECT_EQ(shop->scroView()->contentSize().width, c.pages * shop->scroView()->frame().width());
    ASSERT_EQ(shop->tileButtons().size(), static_cast<std::size_t>(c.pieces));
    // Both cases that spill over do so by one piece, so the last tile opens the second page: a
    // full page to the right and level with the first tile.
    if (c.pieces > c.rows * 3) {
      const auto& last = shop->tileButtons().back()->superview()->frame();
      EXPECT_GE(last.minX(), shop->scroView()->frame().width()) << "the rest is on the next page";
      EXPECT_EQ(last.minY(), shop->tileButtons().front()->superview()->frame().minY());
    }
  }
}

// Indexes 2, 0, 1 hold id3, id1, id2, and the joined text keeps that order instead of the shop's.
TEST_F(FurnitureShop, TicksDeliverTheIdsInTickOrder) {
  stock(4);
  auto shop = openShop();
  tick(*shop, 2);
  tick(*shop, 0);
  tick(*shop, 1);
  h.tap(shop->btnBuy());
  EXPECT_EQ(delivered, "id3,id1,id2");
  h.advance(ShowBuyItemView::kAnimationDuration);
  EXPECT_FALSE(shop->window()) << "confirming closes";

  // delivered still holds the first purchase here, so "id4" alone also shows that no old tick was
  // carried over.
  shop = openShop();
  EXPECT_TRUE(shop->arrSelect().empty()) << "a new shop starts with nothing ticked";
  tick(*shop, 3);
  h.tap(shop->btnBuy());
  EXPECT_EQ(delivered, "id4");
}

TEST_F(FurnitureShop, UntickingLeavesNothingToBuy) {
  stock(3);
  auto shop = openShop();
  tick(*shop, 1);
  tick(*shop, 1);
  EXPECT_TRUE(shop->arrSelect().empty());
  h.tap(shop->btnBuy());
  EXPECT_TRUE(h.overlays().showing("请选择家具"));
  EXPECT_FALSE(delivered);
  h.advance(1);
  EXPECT_TRUE(shop->window()) << "the shop stays open";
}

// 12.7 shows as "12", so the fraction is cut off and not rounded up to 13. The second piece costs
// 30 but is flagged free: the flag wins, and its button has the free text and no image.
TEST_F(FurnitureShop, PricesShowTheWholeCoinsOrFree) {
  houses->setShop("11", {piece(1, 12.7), piece(2, 30, 1)});
  auto shop = openShop();
  auto priced = h.find(testkit::byClass<ui::Button>() && testkit::byText("12"));
  ASSERT_TRUE(priced);
  auto free = std::dynamic_pointer_cast<ui::Button>(h.find(testkit::byClass<ui::Button>() && testkit::byText(ShowBuyItemView::kFreeText)));
  ASSERT_TRUE(free);
  EXPECT_FALSE(free->image());
  EXPECT_FALSE(h.exists(testkit::byText("30")));
  EXPECT_EQ(received(HouseHandlers::kShopPath).back().param("category_id"), "11");
}

TEST_F(FurnitureShop, AFailedListLeavesAnEmptyShop) {
  stock(3);
  // The scripted reply takes the place of the next answer on this path, so the three stocked
  // pieces never reach the popup.
  houses->scriptNext(HouseHandlers::kShopPath, demo::ServerReply::raw("", 500));
  auto shop = openShop();
  EXPECT_TRUE(shop->tileButtons().empty());
  EXPECT_EQ(shop->pageControl()->numberOfPages(), 0);
  h.tap(shop->btnBuy());
  EXPECT_TRUE(h.overlays().showing("请选择家具"));
  h.advance(1);
  h.tap(shop->btnClose());
  h.advance(ShowBuyItemView::kAnimationDuration);
  EXPECT_FALSE(shop->window());
  EXPECT_FALSE(delivered);
}

TEST_F(FurnitureShop, TheShopAndTheCategoryPanelReplaceEachOther) {
  stock(1);
  auto shop = openShop();
  int bought = 0;
  auto panel = ShowHouseItemView::ShowHouseItemViewWithModel(nullptr, [&bought] { ++bought; });
  ASSERT_TRUE(panel);
  // Checked without advancing the clock: the replaced shop leaves at once, not after a closing
  // animation.
  EXPECT_FALSE(shop->window());
  // The shop is already gone, so the one match is the category panel: both popups carry the same
  // tag value, which is how one search covers either of them.
  EXPECT_EQ(h.findAll(testkit::byTag(ShowBuyItemView::kPanelTag), testkit::Visibility::All).size(), 1u);
  for (const auto& name : ShowHouseItemView::categoryNames()) EXPECT_TRUE(h.exists(testkit::byText(name))) << name;
  EXPECT_EQ(ShowHouseItemView::categoryNames().size(), 7u);
  h.advance(ShowHouseItemView::kAnimationDuration);

  shop = openShop();
  EXPECT_FALSE(panel->window());
  EXPECT_EQ(h.findAll(testkit::byTag(ShowBuyItemView::kPanelTag), testkit::Visibility::All).size(), 1u);
}

TEST_F(FurnitureShop, TheCategoryPanelsButtonCallsTheBlockItsHelpOnlyCloses) {
  int bought = 0;
  auto panel = ShowHouseItemView::ShowHouseItemViewWithModel(nullptr, [&bought] { ++bought; });
  h.advance(ShowHouseItemView::kAnimationDuration);
  h.tap(panel->btnHelp());
  h.advance(ShowHouseItemView::kAnimationDuration);
  EXPECT_FALSE(panel->window());
  EXPECT_EQ(bought, 0);

  panel = ShowHouseItemView::ShowHouseItemViewWithModel(nullptr, [&bought] { ++bought; });
  h.advance(ShowHouseItemView::kAnimationDuration);
  h.tap(panel->btnBuy());
  // The block has run by the time the tap returns, while the panel is only expected to be gone
  // after the animation.
  EXPECT_EQ(bought, 1);
  h.advance(ShowHouseItemView::kAnimationDuration);
  EXPECT_FALSE(panel->window());
}

}  // namespace
