/*
 * Maps the ranking reply's keys to members, with the entries under "items" held as RankPerItems
 * objects.
 */
#include "app/discovery/rankings/RankPerMD.h"

const reply::Fields<RankPerMD>& RankPerMD::replyFields() {
  using F = reply::Field<RankPerMD>;
  static const reply::Fields<RankPerMD> fields{
      F::list("items", &RankPerMD::items_),
      F::number("result", &RankPerMD::result_),
      F::text("msg", &RankPerMD::msg_),
  };
  return fields;
}
