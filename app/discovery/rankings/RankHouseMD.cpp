/*
 * Maps the ranking reply's keys to members; "items" is a list of house entries with their own
 * table.
 */
#include "app/discovery/rankings/RankHouseMD.h"

const reply::Fields<RankHouseMD>& RankHouseMD::replyFields() {
  using F = reply::Field<RankHouseMD>;
  static const reply::Fields<RankHouseMD> fields{
      F::list("items", &RankHouseMD::items_),
      F::number("result", &RankHouseMD::result_),
      F::text("msg", &RankHouseMD::msg_),
  };
  return fields;
}
