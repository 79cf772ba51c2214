/*
 * Maps the reply's keys to the fields of one invitation; the table is built on the first call, and
 * later calls return the same one by reference.
 */
#include "app/house/HouseInviteItems.h"

const reply::Fields<HouseInviteItems>& HouseInviteItems::replyFields() {
  using F = reply::Field<HouseInviteItems>;
  static const reply::Fields<HouseInviteItems> fields{
      F::text("nick_name", &HouseInviteItems::nickName_),
      F::id("id", &HouseInviteItems::itemsIdentifier_),
      F::number("house_kind", &HouseInviteItems::houseKind_),
      F::number("house_level", &HouseInviteItems::houseLevel_),
      F::id("user_id", &HouseInviteItems::userId_),
      F::text("head_image", &HouseInviteItems::headImage_),
  };
  return fields;
}
