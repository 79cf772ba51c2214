/*
 * Ties the keys of a coin-records reply to the members of CoinModel through one table, built on
 * the first call.
 */
#include "app/economy/CoinModel.h"

const reply::Fields<CoinModel>& CoinModel::replyFields() {
  using F = reply::Field<CoinModel>;
  static const reply::Fields<CoinModel> fields{
      F::list("coin_list", &CoinModel::coinList_),
      F::number("result", &CoinModel::result_),
      F::text("msg", &CoinModel::msg_),
      F::number("my_coin_count", &CoinModel::myCoinCount_),
      F::number("amount", &CoinModel::amount_),
  };
  return fields;
}
