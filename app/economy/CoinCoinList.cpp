/*
 * Maps the keys of one coin record to its members; the table is built once, on first use.
 */
#include "app/economy/CoinCoinList.h"

const reply::Fields<CoinCoinList>& CoinCoinList::replyFields() {
  using F = reply::Field<CoinCoinList>;
  static const reply::Fields<CoinCoinList> fields{
      F::text("title", &CoinCoinList::title_),
      F::text("time", &CoinCoinList::time_),
      F::number("coin_count", &CoinCoinList::coinCount_),
  };
  return fields;
}
