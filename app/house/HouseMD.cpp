/*
 * Ties the result code, the houses, the new-house price and the message of the reply to their
 * fields.
 */
#include "app/house/HouseMD.h"

const reply::Fields<HouseMD>& HouseMD::replyFields() {
  using F = reply::Field<HouseMD>;
  static const reply::Fields<HouseMD> fields{
      F::number("result", &HouseMD::result_),
      F::list("items", &HouseMD::items_),
      F::number("new_house_coin_count", &HouseMD::newHouseCoinCount_),
      F::text("msg", &HouseMD::msg_),
  };
  return fields;
}
