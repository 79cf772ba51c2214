/*
 * Checks how the house models read server dictionaries that are incomplete, oddly typed or out of
 * range. Each test parses a JSON text, builds a model from it and compares the getters, and in
 * places the dictionary written back. The tests use no screen or server and share no state, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include "app/house/FurnitureMD.h"
#include "app/house/HouseInviteMD.h"
#include "app/house/HouseMD.h"
#include "app/house/HouseSign.h"
#include "app/shell/models/HouseDetailMD.h"
#include "platform/foundation/json.h"

namespace {

foundation::Value parsed(const char* json) { return foundation::json::parse(json).value(); }

// Bounds apply to the value as a number: 0, -3 and a missing level read as 1, 12 reads as 11, and
// a value inside the range is kept even with a fraction, so 1.5 stays 1.5. A number sent as text
// is accepted too.
TEST(HouseItems, LevelsOutsideOneToElevenReadAsTheBoundAndAreKeptThere) {
  struct Case {
    const char* item;
    double level;
  } cases[] = {
      {R"({"level": 0})", 1}, {R"({})", 1},           {R"({"level": -3})", 1}, {R"({"level": 12})", 11},
      {R"({"level": 11})", 11}, {R"({"level": 5})", 5}, {R"({"level": "7"})", 7}, {R"({"level": 1.5})", 1.5},
  };
  for (const auto& c : cases) {
    auto house = HouseItems::modelObjectWithDictionary(parsed(c.item));
    EXPECT_EQ(house->level(), c.level) << c.item;
    // The getter has run on the line before, so this shows the corrected level in the dictionary
    // instead of the one the server sent.
    EXPECT_EQ(house->dictionaryRepresentation()["level"], c.level) << c.item;
  }
  auto house = HouseItems::modelObjectWithDictionary(parsed(R"({"level": 12})"));
  house->level();
  house->setLevel(house->level() - 1);
  EXPECT_EQ(house->level(), 10) << "the clamped value was stored back";
}

// Ids may come as numbers or texts and are kept as texts, so 12 becomes "12" and can be compared
// and sent back without conversion.
TEST(HouseItems, IdsAreTextsAndAMissingPartnerReadsAsNone) {
  auto house = HouseItems::modelObjectWithDictionary(parsed(R"({"house_id": 12, "creator_id": "7", "partner_id": null})"));
  EXPECT_EQ(house->houseId(), "12");
  EXPECT_EQ(house->creatorId(), "7");
  // The null partner is compared through its number, since code that asks for a partner needs 0 to
  // mean none.
  EXPECT_EQ(foundation::longLongValue(foundation::Value(house->partnerId())), 0);
  EXPECT_EQ(HouseItems::modelObjectWithDictionary(parsed(R"({"partner_id": 1024})"))->partnerId(), "1024");
  EXPECT_EQ(house->houseName(), "") << "a list item keeps an empty name";
}

// The list tolerates what is not a list. A lone dictionary becomes a list of one, the 5 and the
// "x" between two houses are skipped, and null, a missing key or a text give an empty list, not a
// null one.
TEST(HouseMD, ItemsTakeOnlyDictionariesAndASingleDictionaryIsAList) {
  struct Case {
    const char* answer;
    size_t count;
  } cases[] = {
      {R"({"items": {"house_id": 1}})", 1},
      {R"({"items": [{"house_id": 1}, 5, "x", {"house_id": 2}]})", 2},
      {R"({"items": null})", 0},
      {R"({})", 0},
      {R"({"items": "many"})", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(HouseMD::modelObjectWithDictionary(parsed(c.answer))->items().size(), c.count) << c.answer;
  auto list = HouseMD::modelObjectWithDictionary(parsed(R"({"result": "1", "new_house_coin_count": 800, "items": [{"house_id": 3}]})"));
  EXPECT_EQ(list->result(), 1);
  EXPECT_EQ(list->newHouseCoinCount(), 800);
  // Writing back turns the number 3 into "3", because the item already holds its id as text.
  EXPECT_EQ(list->dictionaryRepresentation()["items"][0]["house_id"], "3");
  EXPECT_TRUE(HouseMD::modelObjectWithDictionary(foundation::Value("not a dictionary"))->items().empty());
}

// An empty, missing or null name gives the same default here, whereas a list item keeps its empty
// name.
TEST(HouseDetailMD, AHouseWithoutNameIsTheLoveApartmentAndTheAskedIdIsNotAnswered) {
  for (const char* answer : {R"({"house_name": ""})", R"({})", R"({"house_name": null})"}) {
    EXPECT_EQ(HouseDetailMD::modelObjectWithDictionary(parsed(answer))->houseName(), "爱情公寓") << answer;
  }
  auto detail = HouseDetailMD::modelObjectWithDictionary(
      parsed(R"({"house_name": "小窝", "house_level": 14, "category_list": [{"category_id": 4, "category_name": "床"}]})"));
  EXPECT_EQ(detail->houseName(), "小窝");
  EXPECT_EQ(detail->houseLevel(), 14) << "the detail's level is not clamped";
  ASSERT_EQ(detail->categoryList().size(), 1u);
  EXPECT_EQ(detail->categoryList()[0]->categoryId(), "4");
  // The id is set by the caller after loading and stays out of the written dictionary, which holds
  // the server's fields.
  detail->setHouseID("9");
  EXPECT_FALSE(detail->dictionaryRepresentation().contains("houseID"));
}

// Zero, a negative number and a missing field all read as 1, so the value can serve as the divisor
// of a progress share.
TEST(HouseSign, TheExperienceALevelNeedsIsNeverBelowOne) {
  struct Case {
    const char* answer;
    double maxLevel;
  } cases[] = {{R"({"max_level_exp": 0})", 1}, {R"({"max_level_exp": -20})", 1}, {R"({})", 1}, {R"({"max_level_exp": 300})", 300}};
  for (const auto& c : cases) EXPECT_EQ(HouseSign::modelObjectWithDictionary(parsed(c.answer))->maxLevel(), c.maxLevel) << c.answer;
}

TEST(FurnitureAndInvitations, ListsAndIdsFollowTheSameRules) {
  // The single dictionary under "items" becomes a list of one, and the price sent as the text
  // "120" reads as a number.
  auto furniture = FurnitureMD::modelObjectWithDictionary(
      parsed(R"({"items": {"furniture_id": 31, "name": "沙发", "coin_price": "120"}, "result": 1})"));
  ASSERT_EQ(furniture->items().size(), 1u);
  EXPECT_EQ(furniture->items()[0]->furnitureId(), "31");
  EXPECT_EQ(furniture->items()[0]->coinPrice(), 120);
  auto invitations =
      HouseInviteMD::modelObjectWithDictionary(parsed(R"({"items": [{"id": 8, "user_id": 77, "house_kind": 2}, 3]})"));
  // The bare 3 after the dictionary is dropped. The entry keeps two ids apart: "id" names the
  // invitation and "user_id" the inviter.
  ASSERT_EQ(invitations->items().size(), 1u);
  EXPECT_EQ(invitations->items()[0]->itemsIdentifier(), "8");
  EXPECT_EQ(invitations->items()[0]->userId(), "77");
  EXPECT_EQ(invitations->items()[0]->houseKind(), 2);
}

}  // namespace
