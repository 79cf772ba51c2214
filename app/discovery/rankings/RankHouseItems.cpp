/*
 * Maps the keys of one house entry in a server reply to the members that hold them, through a
 * table built on the first call and shared by all later ones.
 */
#include "app/discovery/rankings/RankHouseItems.h"

const reply::Fields<RankHouseItems>& RankHouseItems::replyFields() {
  using F = reply::Field<RankHouseItems>;
  static const reply::Fields<RankHouseItems> fields{
      F::number("house_kind", &RankHouseItems::houseKind_),
      F::text("house_id", &RankHouseItems::houseId_),
      F::text("contribute_value", &RankHouseItems::contributeValue_),
      F::number("sort", &RankHouseItems::sort_),
      F::number("level", &RankHouseItems::level_),
      F::text("house_name", &RankHouseItems::houseName_),
  };
  return fields;
}
