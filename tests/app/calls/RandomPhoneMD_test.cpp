/*
 * Checks how the reply to a random match becomes a model with its partner, how the model turns
 * back into a dictionary, and what its archive keeps.
 */
#include <gtest/gtest.h>

#include "app/calls/RandomPhoneMD.h"
#include "platform/foundation/archive.h"
#include "platform/foundation/class_registry.h"

TEST(RandomPhoneMD, ReadsTheMatchWithItsPartnerAndGivesItBack) {
  // The mixed types are deliberate input: from_me comes as text and reads as true, and the
  // partner's id comes as a number.
  const foundation::Value reply{{"result", 1},
                                {"queue_length", 0},
                                {"from_me", "true"},
                                {"msg", nullptr},
                                {"other_people", {{"user_id", 800}, {"location", 1}, {"nick_name", "Ann"}}}};
  auto match = RandomPhoneMD::modelObjectWithDictionary(reply);
  EXPECT_EQ(match->result(), 1);
  EXPECT_TRUE(match->fromMe());
  ASSERT_TRUE(match->otherPeople());
  EXPECT_EQ(match->otherPeople()->userId(), "800") << "a number id becomes text";
  EXPECT_EQ(match->otherPeople()->location(), 1);
  const auto back = match->dictionaryRepresentation();
  EXPECT_FALSE(back.contains("msg")) << "null counts as absent";
  EXPECT_EQ(foundation::textOf(foundation::get(foundation::get(back, "other_people"), "user_id")), "800");

  // The archive keeps the partner without the user id.
  foundation::ClassRegistry::add<RandomPhoneMD>();
  foundation::ClassRegistry::add<RandomPhoneOtherPeople>();
  // The archived partner comes back without an id, so a restored match has a name to show but an
  // empty text where the user id was.
  auto restored = std::dynamic_pointer_cast<RandomPhoneMD>(
      foundation::Coder::unarchived(foundation::Coder::archived(*match)));
  ASSERT_TRUE(restored && restored->otherPeople());
  EXPECT_EQ(restored->otherPeople()->nickName(), "Ann");
  EXPECT_EQ(restored->otherPeople()->userId(), "");
}

// A null reply still gives a model, with result 0 and no partner, so a reader must check the
// partner before using it.
TEST(RandomPhoneMD, AFailedRequestIsNoMatch) {
  auto match = RandomPhoneMD::modelObjectWithDictionary(foundation::Value());
  EXPECT_EQ(match->result(), 0);
  EXPECT_FALSE(match->otherPeople());
}
