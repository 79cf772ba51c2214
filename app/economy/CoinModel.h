/*
 * Holds one decoded coin-records reply: a list of shared record objects, three numbers and a
 * message, each with a getter and a setter.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/economy/CoinCoinList.h"
#include "app/shell/net/ReplyModel.h"

// The answer of "/velqo/coinrecord": one page of coin records and the coin balance.
class CoinModel : public ReplyModel<CoinModel> {
  FOUNDATION_CLASS(CoinModel)

 public:
  const std::vector<std::shared_ptr<CoinCoinList>>& coinList() const { return coinList_; }
  void setCoinList(std::vector<std::shared_ptr<CoinCoinList>> list) { coinList_ = std::move(list); }
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  // A message that was never set reads as an empty string, so a caller cannot tell it from an
  // empty one.
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }
  double myCoinCount() const { return myCoinCount_; }
  void setMyCoinCount(double value) { myCoinCount_ = value; }
  double amount() const { return amount_; }
  void setAmount(double value) { amount_ = value; }

 private:
  // replyFields() is private; the base template needs friendship to reach this class's table.
  friend ReplyModel<CoinModel>;
  static const reply::Fields<CoinModel>& replyFields();

  std::vector<std::shared_ptr<CoinCoinList>> coinList_;
  double result_ = 0;
  ReplyText msg_;
  double myCoinCount_ = 0;
  double amount_ = 0;
};
