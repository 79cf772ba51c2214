/*
 * Keeps a house's level within its bounds and ties the house's fields to the reply's keys.
 */
#include "app/house/HouseItems.h"

// The clamp writes back into the mutable level_: a stored 0 becomes 1 and a 14 becomes 11 at the
// first read, and the raw value is gone afterwards.
double HouseItems::level() const {
  if (level_ <= kLowestLevel) level_ = kLowestLevel;
  if (level_ >= kHighestLevel) level_ = kHighestLevel;
  return level_;
}

// The level is the one entry that also names a getter, the clamping one.
const reply::Fields<HouseItems>& HouseItems::replyFields() {
  using F = reply::Field<HouseItems>;
  static const reply::Fields<HouseItems> fields{
      F::id("creator_id", &HouseItems::creatorId_),
      F::id("house_id", &HouseItems::houseId_),
      F::id("partner_id", &HouseItems::partnerId_),
      F::number("level", &HouseItems::level_, &HouseItems::level),
      F::number("partner_contribute_value", &HouseItems::partnerContributeValue_),
      F::text("house_name", &HouseItems::houseName_),
      F::number("house_kind", &HouseItems::houseKind_),
      F::number("creator_contribute_value", &HouseItems::creatorContributeValue_),
      F::text("partner_nick_name", &HouseItems::partnerName_),
      F::text("creator_nick_name", &HouseItems::creatorName_),
      F::text("creator_head_image", &HouseItems::createHead_),
      F::text("partner_head_image", &HouseItems::partnerHead_),
      F::number("contribute_value", &HouseItems::houseAllValue_),
      F::number("is_agree_invite", &HouseItems::isAgree_),
  };
  return fields;
}
