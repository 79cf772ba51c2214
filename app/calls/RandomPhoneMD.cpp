/*
 * Ties the keys of a random-match reply to the members of the two models, which ReplyModel reaches
 * through its friendship with each class. The partner is a nested object with a table of its own.
 */
#include "app/calls/RandomPhoneMD.h"

const reply::Fields<RandomPhoneOtherPeople>& RandomPhoneOtherPeople::replyFields() {
  using F = reply::Field<RandomPhoneOtherPeople>;
  using M = RandomPhoneOtherPeople;
  // The user id is copied but not archived.
  static const reply::Fields<M> fields{
      F::id("user_id", &M::userId_, reply::Kept::CopyOnly),
      F::number("location", &M::location_),
      F::text("nick_name", &M::nickName_),
      F::text("head_image", &M::headImage_),
      F::number("distance", &M::distance_),
      F::boolean("is_fans", &M::isFans_),
      F::number("sex", &M::sex_),
      F::text("tags", &M::tags_),
  };
  return fields;
}

const reply::Fields<RandomPhoneMD>& RandomPhoneMD::replyFields() {
  using F = reply::Field<RandomPhoneMD>;
  using M = RandomPhoneMD;
  // Built on the first call and then shared by all instances, so it may hold member pointers but
  // nothing that belongs to one reply.
  static const reply::Fields<M> fields{
      F::number("result", &M::result_),
      F::child("other_people", &M::otherPeople_),
      F::number("queue_length", &M::queueLength_),
      F::boolean("from_me", &M::fromMe_),
      F::text("msg", &M::msg_),
  };
  return fields;
}
