#pragma once

#include <string>

#include "app/shell/net/ReplyModel.h"

// One house of a house ranking. The id and the value are shown as the server's value reads in
// text: a missing one reads "(null)".
class RankHouseItems : public ReplyModel<RankHouseItems> {
  FOUNDATION_CLASS(RankHouseItems)

 public:
  // 1 modern, 2 Chinese, 3 European.
  double houseKind() const { return houseKind_; }
  void setHouseKind(double value) { houseKind_ = value; }
  std::string houseId() const { return houseId_.value_or("(null)"); }
  void setHouseId(std::string value) { houseId_ = std::move(value); }
  std::string contributeValue() const { return contributeValue_.value_or("(null)"); }
  void setContributeValue(std::string value) { contributeValue_ = std::move(value); }
  double sort() const { return sort_; }
  void setSort(double value) { sort_ = value; }
  double level() const { return level_; }
  void setLevel(double value) { level_ = value; }
  std::string houseName() const { return houseName_.value_or(""); }
  void setHouseName(std::string value) { houseName_ = std::move(value); }

 private:
  friend ReplyModel<RankHouseItems>;
  static const reply::Fields<RankHouseItems>& replyFields();

  double houseKind_ = 0;
  ReplyText houseId_;
  ReplyText contributeValue_;
  double sort_ = 0;
  double level_ = 0;
  ReplyText houseName_;
};
