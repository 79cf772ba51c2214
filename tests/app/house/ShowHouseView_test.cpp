/*
 * Tests the popup in which the user picks one of three house styles and confirms it. A tap on a
 * tile moves the single tick, and confirming passes that style's kind code as text to the block,
 * which stores it in chosen. Confirming without a tick keeps the popup open, while the close
 * button leaves without calling the block. The price on the tiles comes from AppGeneral, so it has
 * to be set before the popup opens.
 */
#include "app/house/ShowHouseView.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/shell/AppGeneral.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"
#include "tests/app/house/house_fixture.h"

namespace {

class StyleChooser : public HouseScreens {
 protected:
  void SetUp() override {
    HouseScreens::SetUp();
    if (HasFatalFailure()) return;
    h.show(foundation::make<ui::ViewController>());
  }

  // There is no settle() here: the tests use the tiles right after this returns.
  std::shared_ptr<ShowHouseView> openChooser() {
    return ShowHouseView::ShowHouseViewWithModel(nullptr, [this](const std::string& kind) { chosen = kind; });
  }

  // The check marks that show "choice_yes".
  static int ticked(const ShowHouseView& chooser) {
    int count = 0;
    for (const auto& tile : chooser.tileButtons()) {
      auto check = std::dynamic_pointer_cast<ui::Button>(tile->viewWithTag(ShowHouseView::kCheckTag));
      // A tile without a check button counts as not ticked.
      if (check && check->isSelected()) ++count;
    }
    return count;
  }

  std::optional<std::string> chosen;
};

TEST_F(StyleChooser, EachStyleHandsItsKindCode) {
  const char* names[] = {"现代", "中式", "欧式"};
  const char* kinds[] = {"1", "2", "3"};
  for (int i = 0; i < 3; ++i) {
    // A new popup each round, so no tick is left from the style before.
    auto chooser = openChooser();
    ASSERT_EQ(chooser->tileButtons().size(), 3u);
    auto tile = chooser->tileButtons()[static_cast<size_t>(i)];
    // The label sits beside the tile, so the search starts at their common superview; the check
    // mark is looked for inside the tile.
    auto label = std::dynamic_pointer_cast<ui::Label>(tile->superview()->viewWithTag(ShowHouseView::kStyleLabelTag));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), names[i]);
    h.tap(tile);
    h.tap(chooser->btnBuy());
    EXPECT_EQ(chosen, kinds[i]) << names[i];
    h.advance(ShowHouseView::kAnimationDuration);
    EXPECT_FALSE(chooser->window()) << "confirming closes";
  }
}

TEST_F(StyleChooser, ConfirmingWithoutAChoiceAsksForOneAndStays) {
  auto chooser = openChooser();
  h.tap(chooser->btnBuy());
  EXPECT_TRUE(h.overlays().showing(ShowHouseView::kChooseFirstText));
  EXPECT_FALSE(chosen);
  h.advance(1);
  EXPECT_TRUE(chooser->window());
}

// Tapping the chosen tile again keeps it chosen, unlike the furniture shop, where a second tap
// unticks.
TEST_F(StyleChooser, OneTickAtATimeAndTheChosenTileStaysChosen) {
  auto chooser = openChooser();
  h.tap(chooser->tileButtons()[0]);
  h.tap(chooser->tileButtons()[2]);
  EXPECT_EQ(ticked(*chooser), 1);
  h.tap(chooser->tileButtons()[2]);
  EXPECT_EQ(ticked(*chooser), 1);
  h.tap(chooser->btnBuy());
  EXPECT_EQ(chosen, "3");
}

TEST_F(StyleChooser, EveryTileShowsTheSamePriceOnOnePage) {
  auto before = openChooser();
  EXPECT_TRUE(h.exists(testkit::byText("0"))) << "no price answered yet";
  AppGeneral::sharedInstance()->setBuyHouseCoin(880);
  auto chooser = openChooser();
  // Three matches, one for each tile of the new popup; the replaced one showed "0".
  EXPECT_EQ(h.findAll(testkit::byClass<ui::Button>() && testkit::byText("880")).size(), 3u);
  EXPECT_EQ(h.findAll(testkit::byTag(ShowHouseView::kPanelTag), testkit::Visibility::All).size(), 1u) << "replaced";
  EXPECT_EQ(chooser->pageControl()->numberOfPages(), 1);
  EXPECT_EQ(chooser->scroView()->contentSize().width, chooser->scroView()->frame().width());
}

// The block is empty, so confirming a valid choice has nothing to call and must still close.
TEST_F(StyleChooser, WithoutABlockConfirmingOnlyCloses) {
  auto chooser = ShowHouseView::ShowHouseViewWithModel(nullptr, {});
  h.tap(chooser->tileButtons()[1]);
  h.tap(chooser->btnBuy());
  h.advance(ShowHouseView::kAnimationDuration);
  EXPECT_FALSE(chooser->window());
}

TEST_F(StyleChooser, TheCloseButtonClosesWithoutAChoice) {
  auto chooser = openChooser();
  // A tile is ticked first, so that chosen stays empty because of the close button and not for
  // want of a choice.
  h.tap(chooser->tileButtons()[1]);
  h.tap(chooser->btnClose());
  h.advance(ShowHouseView::kAnimationDuration);
  EXPECT_FALSE(chooser->window());
  EXPECT_FALSE(chosen);
}

}  // namespace
