/*
 * Checks the picker for a user's character type against a loopback server that holds a list of
 * types per sex. Pushing the picker fetches the list, builds centred rows of word buttons and
 * marks the preselected title. Saving then takes one of two ways: as a screen of its own the
 * picker sends the whole profile and updates the shared user, while opened from the form it just
 * posts the choice as a notification. Both ways leave the screen after a delay, so the tests
 * advance the clock before they look at the top controller.
 */
#include "app/account/profile/BuildCharaterVC.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/account/login/LoginViewController.h"
#include "app/shell/models/FigureMD.h"
#include "demo/appserver/discovery/DiscoveryHandlers.h"
#include "tests/app/account/profile_fixture.h"

namespace {

using demo::ServerReply;
using foundation::Value;

// At 16 points a CJK character is 16 wide: a four-character title makes a button 64 + 18 = 82
// wide, so three fit in a row of 280 (0, 92, 184) and a fourth starts the next one.
std::vector<Value> types(const std::vector<std::pair<const char*, Value>>& titles) {
  std::vector<Value> list;
  for (const auto& [title, id] : titles) list.push_back({{"title", title}, {"id", id}});
  return list;
}

// Gives the server five types for sex "2", the logged-in user's, and a single one for sex "1", so
// a request with the wrong sex would show in the count.
class CharacterPicker : public ProfileScreens {
 protected:
  void SetUp() override {
    ProfileScreens::SetUp();
    // A fatal failure in the base set-up returns from that function alone. Without this check the
    // next line could use a loopback server that was never created.
    if (HasFatalFailure()) return;
    finding = demo::DiscoveryHandlers::install(*loopback);
    // One identifier is text and the others are numbers; the tests expect strings from both kinds,
    // "3" as well as "2".
    finding->setTypes("2", types({{"温柔体贴", 1}, {"活泼开朗", 2}, {"安静内敛", "3"}, {"幽默风趣", 4}, {"成熟稳重", 5}}));
    finding->setTypes("1", types({{"男人专属", 9}}));
  }

  std::shared_ptr<BuildCharaterVC> open(const std::string& preselect, bool isUpdate = false) {
    auto picker = foundation::make<BuildCharaterVC>();
    // Title and mode are set before the push, because the screen uses them once it comes up.
    picker->setStrFigureLabel(preselect);
    picker->setIsUpdate(isUpdate);
    return push(picker);
  }

  // Buttons are numbered through the whole list, not per row: with three in the first row, index 4
  // is the second button of the second row.
  std::shared_ptr<ui::Button> word(BuildCharaterVC& picker, int index) {
    return std::dynamic_pointer_cast<ui::Button>(
        picker.viewCharater()->viewWithTag(BuildCharaterVC::kFirstButtonTag + index));
  }

  std::shared_ptr<demo::DiscoveryHandlers> finding;
};

TEST_F(CharacterPicker, RowsWrapAndStandCentred) {
  auto picker = open("安静内敛");
  const auto sent = received(kCharacterTypesPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].param("sex"), "2") << "the own sex";
  ASSERT_EQ(picker->arrayTitle().size(), 5u) << "only the first group";

  const auto& rows = picker->viewCharater()->subviews();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->tag(), 1000);
  EXPECT_EQ(rows[1]->tag(), 1001);
  // Three buttons and two gaps make 3 * 82 + 2 * 10 = 266, two make 174. The second row starts at
  // 12 + 37 + 12 = 61.
  EXPECT_EQ(rows[0]->frame(), (ui::Rect{(320 - 266) / 2.0, 12, 266, 37}));
  EXPECT_EQ(rows[1]->frame(), (ui::Rect{(320 - 174) / 2.0, 61, 174, 37}));
  EXPECT_EQ(word(*picker, 1)->frame(), (ui::Rect{92, 0, 82, 37}));
  EXPECT_EQ(word(*picker, 4)->frame(), (ui::Rect{92, 0, 82, 37}));
  EXPECT_EQ(picker->viewCharater()->frame(), (ui::Rect{0, 160, 320, 61 + 40}));
  EXPECT_EQ(picker->btnSave()->frame(), (ui::Rect{35, 160 + 101 + 25, 250, 49}));

  EXPECT_TRUE(word(*picker, 2)->isSelected()) << "the preselected type";
  EXPECT_EQ(picker->figureType()->typesIdentifier(), "3");
  h.tap(word(*picker, 4));
  EXPECT_FALSE(word(*picker, 2)->isSelected());
  EXPECT_TRUE(word(*picker, 4)->isSelected());
  EXPECT_EQ(picker->figureType()->title(), "成熟稳重");
}

TEST_F(CharacterPicker, ASaveSendsTheWholeProfileWithTheType) {
  auto picker = open("");
  h.tap(word(*picker, 1));
  // Drops what was posted so far, so that the counts below cover the save alone.
  h.notifications().clear();
  h.tap(picker->btnSave());
  settle();
  const auto sent = updates();
  ASSERT_EQ(sent.size(), 1u);
  for (const auto& key : profileKeys()) EXPECT_TRUE(sent[0].contains(key)) << key;
  EXPECT_EQ(sent[0]["user_type_text"], "活泼开朗");
  EXPECT_EQ(sent[0]["user_type_id"], "2");
  EXPECT_EQ(sent[0]["nick_name"], "小红") << "the unchanged keys keep the user's values";
  EXPECT_EQ(sent[0]["tags"], "旅行,音乐");

  EXPECT_EQ(UserModel::sharedInstance()->figurelabel(), "活泼开朗");
  EXPECT_TRUE(h.overlays().showing("编辑成功"));
  EXPECT_EQ(posted(kNotificationGetUserInfo).size(), 1u);
  EXPECT_EQ(posted(kNotificationGetUserFlags),
            (std::vector<Value>{{{"user_type_text", "活泼开朗"}, {"user_type_id", "2"}}}));
  // The picker remains on top until kBackDelay has passed; the message is showing in the meantime.
  EXPECT_EQ(h.top(), picker);
  h.advance(BuildCharaterVC::kBackDelay + 0.5);
  EXPECT_EQ(h.top(), below);
}

TEST_F(CharacterPicker, FromTheFormItOnlyHandsTheChoiceBack) {
  // The preselected type counts as chosen, so saving works without a tap on a word.
  auto picker = open("幽默风趣", true);
  h.notifications().clear();
  h.tap(picker->btnSave());
  settle();
  EXPECT_TRUE(updates().empty());
  EXPECT_EQ(posted(kNotificationGetUserFlags),
            (std::vector<Value>{{{"user_type_text", "幽默风趣"}, {"user_type_id", "4"}}}));
  EXPECT_TRUE(posted(kNotificationGetUserInfo).empty());
  h.advance(BuildCharaterVC::kBackDelay + 0.5);
  EXPECT_EQ(h.top(), below);
}

TEST_F(CharacterPicker, NothingChosenSaysSo) {
  // A title that matches none of the types leaves nothing selected, and the save stops before a
  // request is sent.
  auto picker = open("不存在的类型");
  EXPECT_FALSE(picker->btnSelect());
  h.tap(picker->btnSave());
  EXPECT_TRUE(h.overlays().showing(kCharacterTypeTitle));
  // The second tap falls into the 0.3 s the button is off.
  EXPECT_FALSE(picker->btnSave()->isEnabled());
  h.advance(1);
  settle();
  EXPECT_TRUE(updates().empty());
  EXPECT_EQ(h.top(), picker);
}

TEST_F(CharacterPicker, ARefusedSaveKeepsTheScreen) {
  auto picker = open("温柔体贴");
  // Replaces the next answer only for this path. The server's message is shown, no notification
  // goes out and the shared user keeps the old type.
  profiles->scriptNext(kUpdateInfoPath, ServerReply::json({{"result", 5}, {"msg", "保存失败"}}));
  h.notifications().clear();
  h.tap(picker->btnSave());
  settle();
  EXPECT_TRUE(h.overlays().showing("保存失败"));
  EXPECT_TRUE(posted(kNotificationGetUserFlags).empty());
  h.advance(1);
  EXPECT_EQ(h.top(), picker);
  EXPECT_EQ(UserModel::sharedInstance()->figurelabel(), "开朗");
}

TEST_F(CharacterPicker, NoTypesWithoutAGoodAnswer) {
  // Scripted before the picker opens, since the list is requested while the screen comes up.
  finding->scriptNext(kCharacterTypesPath, ServerReply::json({{"result", 0}, {"msg", "失败"}}));
  auto picker = open("开朗");
  EXPECT_FALSE(picker->viewCharater());
  EXPECT_TRUE(picker->arrayTitle().empty());
}

TEST(FigureModels, ReadListsAsTheGeneratedModelsDo) {
  // Both "items" and the nested "types" hold a bare dictionary where a list is expected, and each
  // is read as a list with one element.
  auto figures = FigureMD::modelObjectWithDictionary(
      Value{{"result", 1}, {"items", {{"sex", 1}, {"types", {{"title", "独"}, {"id", 7}}}}}});
  ASSERT_EQ(figures->items().size(), 1u) << "a single dictionary is a list of one";
  ASSERT_EQ(figures->items()[0]->types().size(), 1u);
  EXPECT_EQ(figures->items()[0]->types()[0]->typesIdentifier(), "7");
  // Elements that are not dictionaries are dropped: of 1, "x" and the dictionary, one item
  // remains.
  auto mixed = FigureMD::modelObjectWithDictionary(Value{{"items", {1, "x", {{"sex", 2}}}}});
  EXPECT_EQ(mixed->items().size(), 1u);
  // A null value still gives a model object, with its number at zero.
  EXPECT_EQ(FigureMD::modelObjectWithDictionary(Value())->result(), 0);
}

}  // namespace
