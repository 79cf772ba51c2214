#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/discovery/rankings/RankHouseItems.h"
#include "app/shell/net/ReplyModel.h"

// The reply of a house ranking ("/velqo/todayhouseranklist", "/velqo/allhouseranklist"): the
// whole ranking in server order (no pages), the result (1 success) and the server's message.
class RankHouseMD : public ReplyModel<RankHouseMD> {
  FOUNDATION_CLASS(RankHouseMD)

 public:
  const std::vector<std::shared_ptr<RankHouseItems>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<RankHouseItems>> items) { items_ = std::move(items); }
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }

 private:
  friend ReplyModel<RankHouseMD>;
  static const reply::Fields<RankHouseMD>& replyFields();

  std::vector<std::shared_ptr<RankHouseItems>> items_;
  double result_ = 0;
  ReplyText msg_;
};
