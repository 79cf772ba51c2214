/*
 * Checks how ranking replies for people and houses are turned into models. Each test builds a
 * reply by hand, passes it to modelObjectWithDictionary and reads the getters, with no server or
 * screen involved. The replies run from a well-formed list through a lone item and missing keys to
 * values of the wrong type, and all of them must still give a model that can be read.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/discovery/rankings/RankHouseMD.h"
#include "app/discovery/rankings/RankPerMD.h"

namespace {

using foundation::Value;

TEST(RankModels, APersonRankingKeepsTheDictionaryItemsInOrder) {
  // The text and the number among the items are skipped, so four entries give two models and the
  // second model is the fourth entry. Ids and charm come out as text whether the reply sent a
  // number or a text, while sort keeps its fraction.
  const auto model = RankPerMD::modelObjectWithDictionary(
      Value{{"result", 1},
            {"msg", "成功"},
            {"items", Value::array({Value{{"user_id", 15}, {"nick_name", "小红"}, {"charm", 1200}, {"sort", 3.7}},
                                    "stray", 7, Value{{"user_id", "16"}, {"charm", "99"}}})}});
  EXPECT_EQ(model->result(), 1);
  EXPECT_EQ(model->msg(), "成功");
  ASSERT_EQ(model->items().size(), 2u);
  EXPECT_EQ(model->items()[0]->userId(), "15");
  EXPECT_EQ(model->items()[0]->charm(), "1200");
  EXPECT_EQ(model->items()[0]->sort(), 3.7);
  EXPECT_EQ(model->items()[0]->nickName(), "小红");
  EXPECT_EQ(model->items()[1]->userId(), "16");
  EXPECT_EQ(model->items()[1]->charm(), "99");
}

TEST(RankModels, ASingleDictionaryIsARankingOfOne) {
  const auto model = RankHouseMD::modelObjectWithDictionary(
      Value{{"items", Value{{"house_kind", 2}, {"level", 5}, {"house_name", "小窝"}, {"contribute_value", 300}}}});
  ASSERT_EQ(model->items().size(), 1u);
  EXPECT_EQ(model->items()[0]->houseKind(), 2);
  EXPECT_EQ(model->items()[0]->level(), 5);
  EXPECT_EQ(model->items()[0]->houseName(), "小窝");
  EXPECT_EQ(model->items()[0]->contributeValue(), "300");
}

TEST(RankModels, MissingIdsAndValuesReadNullAndMissingNumbersZero) {
  // An absent user_id and a charm sent as null both read as the text "(null)", so a check for an
  // empty string does not catch them.
  const auto person = RankPerItems::modelObjectWithDictionary(Value{{"nick_name", "x"}, {"charm", nullptr}});
  EXPECT_EQ(person->userId(), "(null)");
  EXPECT_EQ(person->charm(), "(null)");
  EXPECT_EQ(person->sort(), 0);
  const auto house = RankHouseItems::modelObjectWithDictionary(Value::object());
  EXPECT_EQ(house->houseId(), "(null)");
  EXPECT_EQ(house->contributeValue(), "(null)");
  EXPECT_EQ(house->houseKind(), 0);
  EXPECT_EQ(house->level(), 0);
  EXPECT_EQ(house->sort(), 0);
  // The dictionary form leaves out what the reply did not have.
  EXPECT_FALSE(house->dictionaryRepresentation().contains("house_id"));
}

TEST(RankModels, AnAnswerThatIsNoDictionaryHasNoItems) {
  // The array holds a dictionary that would be a valid reply by itself; it must not be unwrapped.
  for (const Value& answer : {Value(), Value::array({Value{{"items", Value::array()}}}), Value("text")}) {
    EXPECT_TRUE(RankPerMD::modelObjectWithDictionary(answer)->items().empty());
    EXPECT_TRUE(RankHouseMD::modelObjectWithDictionary(answer)->items().empty());
    EXPECT_EQ(RankPerMD::modelObjectWithDictionary(answer)->result(), 0);
  }
  EXPECT_TRUE(RankPerMD::modelObjectWithDictionary(Value{{"items", "none"}})->items().empty());
}

}  // namespace
