/*
 * Maps the keys of one ranking entry to the members that receive them; the table is built once, on
 * first use.
 */
#include "app/discovery/rankings/RankPerItems.h"

const reply::Fields<RankPerItems>& RankPerItems::replyFields() {
  using F = reply::Field<RankPerItems>;
  static const reply::Fields<RankPerItems> fields{
      F::text("nick_name", &RankPerItems::nickName_),   F::text("user_id", &RankPerItems::userId_),
      F::text("head_image", &RankPerItems::headImage_), F::text("charm", &RankPerItems::charm_),
      F::number("sort", &RankPerItems::sort_),
  };
  return fields;
}
