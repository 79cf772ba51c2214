/*
 * Maps the JSON keys of the user list reply to the members of the two models. ReplyModel works
 * from these tables, so a new member stays out of the reply handling until it has an entry here.
 */
#include "app/calls/InCallMD.h"

const reply::Fields<InCallChatingList>& InCallChatingList::replyFields() {
  using F = reply::Field<InCallChatingList>;
  using M = InCallChatingList;
  // Built once, on the first call, and then shared by all instances.
  static const reply::Fields<M> fields{
      F::number("status", &M::status_),
      F::number("from_user_id", &M::fromUserId_),
      F::text("from_user_nick_name", &M::fromUserNickName_),
      F::text("from_user_head_image", &M::fromUserHeadImage_),
      F::number("to_user_id", &M::toUserId_),
      F::text("to_user_nick_name", &M::toUserNickName_),
      F::text("to_user_head_image", &M::toUserHeadImage_),
  };
  return fields;
}

const reply::Fields<InCallMD>& InCallMD::replyFields() {
  using F = reply::Field<InCallMD>;
  using M = InCallMD;
  static const reply::Fields<M> fields{
      F::number("result", &M::result_),
      F::list("chating_list", &M::chatingList_),
      F::text("msg", &M::msg_),
  };
  return fields;
}
