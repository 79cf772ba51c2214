/*
 * Maps the gift list reply, its items, result, message and total fee, to the model's members.
 */
#include "app/shell/models/GiftMD.h"

const reply::Fields<GiftMD>& GiftMD::replyFields() {
  using F = reply::Field<GiftMD>;
  static const reply::Fields<GiftMD> fields{
      F::list("items", &GiftMD::items_),
      F::number("result", &GiftMD::result_),
      F::text("msg", &GiftMD::msg_),
      F::number("total_fee", &GiftMD::totalFee_),
  };
  return fields;
}
