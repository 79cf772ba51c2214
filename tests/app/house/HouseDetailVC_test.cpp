/*
 * Tests the house page: its card, the panel of furniture categories, renaming, upgrading and the
 * ways to other pages. setDetail decides what the server answers for a house id, and openDetail
 * opens the page for that id and keeps it in screen, which card and hasSettings read. After a
 * change the page is expected to load the detail again, so tests count requests and compare the
 * card with the server's new answer. When a load fails, the page has to go on showing the house it
 * had.
 */
#include "app/house/HouseDetailVC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/account/profile/EditInfoVC.h"
#include "app/account/person/PersonDetailVC.h"
#include "app/house/HouseHoldCell.h"
#include "app/house/HouseListVC.h"
#include "app/house/MyHouseItemVC.h"
#include "app/house/ShowHouseGradeView.h"
#include "app/shell/models/FurnitureCategory.h"
#include "demo/appserver/account/AccountHandlers.h"
#include "demo/appserver/account/ProfileHandlers.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/screen.h"
#include "tests/app/house/house_fixture.h"

namespace {

using demo::HouseHandlers;

class HouseDetail : public HouseScreens {
 protected:
  std::shared_ptr<HouseDetailVC> openDetail(const std::string& houseID) {
    auto detail = foundation::make<HouseDetailVC>();
    // The id goes in before the page opens, since the first load sends it.
    detail->setHouseID(houseID);
    screen = open(detail);
    return screen;
  }

  // Category i gets the id 10 + i and the name 类i, so a name read later tells which tile was
  // tapped.
  static foundation::Value categories(int count) {
    foundation::Value list = foundation::Value::array();
    for (int i = 0; i < count; ++i) {
      list.push_back({{"category_id", 10 + i}, {"category_name", "类" + std::to_string(i)}, {"image_path", ""}});
    }
    return list;
  }

  static foundation::Value detail(const std::string& creator, int categoryCount, const std::string& name = "小窝") {
    return {{"creator_id", creator}, {"house_name", name}, {"house_level", 3}, {"house_kind", 1},
            {"creator_nick_name", "小明"}, {"partner_id", 0}, {"category_list", categories(categoryCount)}};
  }

  std::shared_ptr<HouseHoldCell> card() {
    return std::dynamic_pointer_cast<HouseHoldCell>(h.cell(screen->tableView(), {0, 0}));
  }

  // The bar's settings button: an untitled button on the right.
  bool hasSettings() {
    auto item = screen->navigationItem().rightBarButtonItem();
    auto button = item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
    // An empty title tells the settings button from a titled one, and a bar without a right item
    // gives false.
    return button && button->title().empty();
  }

  std::shared_ptr<HouseDetailVC> screen;
};

// The same house is served twice, created once by the logged-in user and once by user 600; only
// the creator differs.
TEST_F(HouseDetail, OnlyTheCreatorMayRename) {
  struct Case {
    const char* creator;
    bool settings;
  };
  for (const Case& c : {Case{kUserID, true}, Case{"600", false}}) {
    houses->setDetail("7", detail(c.creator, 0));
    openDetail("7");
    EXPECT_EQ(hasSettings(), c.settings) << c.creator;
    ASSERT_EQ(screen->tableView()->numberOfSections(), 1);
    EXPECT_EQ(card()->labelName()->text(), "小窝");
    EXPECT_EQ(received(HouseHandlers::kDetailPath).back().param("house_id"), "7");
  }
}

// Tiles are tagged from 200 in the order of the categories, so tile 206 is the seventh and last,
// and 204 belongs to 类4. Equal tops mean the same row: 0 to 2, 3 to 5, then 6 alone.
TEST_F(HouseDetail, SevenCategoriesMakeRowsOfThreeThreeAndOne) {
  houses->setDetail("7", detail(kUserID, 7));
  openDetail("7");
  const auto& panel = screen->viewElectrical();
  ASSERT_TRUE(panel);
  std::vector<double> rows;
  for (int i = 0; i < 7; ++i) {
    auto tile = panel->viewWithTag(HouseDetailVC::kTileTagBase + i);
    ASSERT_TRUE(tile) << i;
    rows.push_back(tile->frame().minY());
  }
  EXPECT_FALSE(panel->viewWithTag(HouseDetailVC::kTileTagBase + 7));
  EXPECT_EQ(rows[0], rows[2]);
  EXPECT_LT(rows[2], rows[3]);
  EXPECT_EQ(rows[3], rows[5]);
  EXPECT_LT(rows[5], rows[6]);
  // The panel ends 20 below its last tile, and the footer that holds it is another 20 higher.
  EXPECT_EQ(panel->frame().height(), panel->viewWithTag(206)->frame().maxY() + 20);
  EXPECT_EQ(screen->tableView()->tableFooterView()->frame().height(), panel->frame().height() + 20);

  // The tap goes to the first view inside the tile, not to the tile.
  h.tap(panel->viewWithTag(204)->subviews().front());
  auto furniture = std::dynamic_pointer_cast<MyHouseItemVC>(pushed());
  ASSERT_TRUE(furniture);
  EXPECT_EQ(furniture->furniTure()->categoryName(), "类4");
  EXPECT_EQ(furniture->furniTure()->houseID(), "7");
  EXPECT_EQ(furniture->titleStr(), "小窝");
  EXPECT_TRUE(furniture->hidesBottomBarWhenPushed());
}

// The panel keeps a minimum height without any tile. For a screen 390 wide, g is (390 - 90) / 3 +
// 10 = 110 and the panel is 130 high.
TEST_F(HouseDetail, AHouseWithoutCategoriesShowsAnEmptyPanel) {
  houses->setDetail("7", detail(kUserID, 0));
  openDetail("7");
  const double W = ui::Screen::main().bounds().width();
  const double g = (W - 20 - 70) / 3 + 10;
  EXPECT_EQ(screen->viewElectrical()->frame().height(), g + 20);
  EXPECT_TRUE(screen->viewElectrical()->subviews().empty());
}

TEST_F(HouseDetail, AnIdThatNamesNoHouseGivesAnEmptyCardWithoutSettings) {
  openDetail("999");
  ASSERT_EQ(screen->tableView()->numberOfSections(), 1);
  EXPECT_EQ(card()->labelName()->text(), HouseDetailMD::kDefaultHouseName);
  EXPECT_EQ(card()->labelOwner()->text(), "");
  EXPECT_FALSE(hasSettings());
  // No panel is made at all here, unlike for a known house without categories, which gets an empty
  // one.
  EXPECT_FALSE(screen->viewElectrical());
}

// Covers a refusal in the reply's result and a bare server error. Comparing the panel by pointer
// shows that it wasn't even rebuilt.
TEST_F(HouseDetail, AFailedReloadKeepsTheHouseShown) {
  houses->setDetail("7", detail(kUserID, 4));
  openDetail("7");
  const auto panel = screen->viewElectrical();
  for (auto failure : {demo::ServerReply::json({{"result", 0}, {"msg", "稍后再试"}}),
                       demo::ServerReply::raw("", 500)}) {
    houses->scriptNext(HouseHandlers::kDetailPath, failure);
    screen->headerRereshing();
    settle();
    EXPECT_EQ(card()->labelName()->text(), "小窝");
    EXPECT_TRUE(hasSettings());
    EXPECT_EQ(screen->viewElectrical(), panel);
  }
}

TEST_F(HouseDetail, RenamingReloadsTheDetailWithTheNewName) {
  auto accounts = demo::AccountHandlers::install(*loopback);
  // The editor saves through the profile handlers, which work on the accounts installed above.
  auto profiles = demo::ProfileHandlers::install(*loopback, accounts);
  houses->setDetail("7", detail(kUserID, 0));
  openDetail("7");
  h.tap(screen->navigationItem().rightBarButtonItem()->customView());
  auto editor = std::dynamic_pointer_cast<EditInfoVC>(pushed());
  ASSERT_TRUE(editor);
  ASSERT_TRUE(editor->houseMD());
  EXPECT_EQ(editor->houseMD()->houseID(), "7");
  EXPECT_EQ(editor->textfield()->text(), "小窝");
  EXPECT_TRUE(editor->hidesBottomBarWhenPushed());

  // The editor sends the same text in both rounds while the server's detail differs. The empty
  // name in the second round therefore shows that the card takes its name from the reloaded
  // detail, not from the text field.
  for (const char* name : {"新家", ""}) {
    houses->setDetail("7", detail(kUserID, 0, name));
    const auto loads = received(HouseHandlers::kDetailPath).size();
    editor->textfield()->setText("新家");
    editor->upDateInfo();
    settle();
    settle();  // the reload the saved name set off
    EXPECT_EQ(received(HouseHandlers::kDetailPath).size(), loads + 1);
    EXPECT_EQ(card()->labelName()->text(), *name ? name : HouseDetailMD::kDefaultHouseName);
  }
}

// The user is the creator, so the button is there, but an id of zero or one that isn't a number
// must not open the editor.
TEST_F(HouseDetail, TheSettingsButtonNeedsAHouseNumber) {
  for (const char* id : {"0", "abc"}) {
    houses->setDetail(id, detail(kUserID, 0));
    openDetail(id);
    ASSERT_TRUE(hasSettings());
    h.tap(screen->navigationItem().rightBarButtonItem()->customView());
    EXPECT_FALSE(pushed()) << id;
  }
}

// The house is opened from the list, so that the list lies under it and its own reload can be
// counted. The user has 1000 coins and the upgrade costs 300.
TEST_F(HouseDetail, AnUpgradeReloadsTheDetailAndTheList) {
  houses->setHouses({{{"house_id", 7}, {"house_kind", 1}, {"level", 3}, {"creator_id", 500}}}, 0);
  houses->setDetail("7", detail(kUserID, 0));
  houses->setSignInfo("7", {{"level_up_coin_count", 300}, {"level", 3}});
  houses->setCoins(1000);
  auto list = open(foundation::make<HouseListVC>());
  h.select(list->tableView(), {0, 0});
  // Stored by hand because openDetail isn't used here, and card reads this member.
  screen = std::dynamic_pointer_cast<HouseDetailVC>(pushed());
  ASSERT_TRUE(screen);
  settle();
  EXPECT_EQ(card()->labelLevel()->text(), "LV3");
  const auto lists = received(HouseHandlers::kHouseListPath).size();

  h.tap(card()->btnUpgrade());
  settle();
  auto panel = h.find<ShowHouseGradeView>();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->houseID(), "7");
  // The upgrade is started on the page itself, without a tap in the panel.
  screen->gradeHouse(ShowHouseGradeView::kCoinUpgrade, "7");
  settle();
  EXPECT_TRUE(h.overlays().showing("升级成功"));
  EXPECT_EQ(card()->labelLevel()->text(), "LV4");
  EXPECT_EQ(received(HouseHandlers::kHouseListPath).size(), lists + 1);
  EXPECT_EQ(reminders().size(), 3u) << "the day reminders";
}

TEST_F(HouseDetail, TheCardsHeadsOpenTheMembersPages) {
  foundation::Value house = detail("600", 0);
  // The partner is the logged-in user. The id is sent as a number here and the creator's as text,
  // and both must reach the person page as text.
  house["partner_id"] = 500;
  house["is_agree_invite"] = 1;
  houses->setDetail("7", house);
  openDetail("7");
  h.tap(card()->btnOwner());
  auto owner = std::dynamic_pointer_cast<PersonDetailVC>(pushed());
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->userID(), "600");
  // Goes back to the house first, so that the partner's page is pushed over it and not over the
  // owner's.
  stack->popViewController(false);
  h.tap(card()->btnParner());
  auto partner = std::dynamic_pointer_cast<PersonDetailVC>(pushed());
  ASSERT_TRUE(partner);
  EXPECT_EQ(partner->userID(), kUserID);
}

}  // namespace
