/*
 * Ties the reply keys of a guard list and of its entries to the members of the two models, through
 * one table per class that is built on the first call and reused afterwards.
 */
#include "app/shell/models/GuardMD.h"

const reply::Fields<GuardItems>& GuardItems::replyFields() {
  using F = reply::Field<GuardItems>;
  using M = GuardItems;
  static const reply::Fields<GuardItems> fields{
      F::text("send_time", &M::sendTime_),
      F::text("gift_code", &M::giftCode_),
      F::text("head_image", &M::senderHeadImage_),
      F::number("gift_count", &M::giftCount_),
      F::text("gift_name", &M::giftName_),
      F::number("gift_id", &M::giftId_),
      F::number("watch_type", &M::isSliver_),
      F::text("sender_id", &M::senderId_),
      F::text("nick_name", &M::senderNickName_),
  };
  return fields;
}

const reply::Fields<GuardMD>& GuardMD::replyFields() {
  using F = reply::Field<GuardMD>;
  // Each element of "items" becomes a GuardItems, so its keys come from the table above.
  static const reply::Fields<GuardMD> fields{
      F::list("items", &GuardMD::items_),
      F::number("result", &GuardMD::result_),
      F::text("msg", &GuardMD::msg_),
  };
  return fields;
}
