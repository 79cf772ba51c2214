#pragma once

#include <string>

#include "app/shell/net/ReplyModel.h"

// One coin record: what the coins were for, when, and the change (positive for coins gained).
class CoinCoinList : public ReplyModel<CoinCoinList> {
  FOUNDATION_CLASS(CoinCoinList)

 public:
  std::string title() const { return title_.value_or(""); }
  void setTitle(std::string value) { title_ = std::move(value); }
  // A number sent by the server reads as its decimal text.
  std::string time() const { return time_.value_or(""); }
  void setTime(std::string value) { time_ = std::move(value); }
  double coinCount() const { return coinCount_; }
  void setCoinCount(double value) { coinCount_ = value; }

 private:
  friend ReplyModel<CoinCoinList>;
  static const reply::Fields<CoinCoinList>& replyFields();

  ReplyText title_;
  ReplyText time_;
  double coinCount_ = 0;
};
