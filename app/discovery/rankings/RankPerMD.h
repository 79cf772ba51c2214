#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/discovery/rankings/RankPerItems.h"
#include "app/shell/net/ReplyModel.h"

// The reply of a charm or wealth ranking ("/velqo/todaycharmranklist", "/velqo/allcharmranklist"): the
// whole ranking in server order (no pages), the result (1 success) and the server's message.
class RankPerMD : public ReplyModel<RankPerMD> {
  FOUNDATION_CLASS(RankPerMD)

 public:
  const std::vector<std::shared_ptr<RankPerItems>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<RankPerItems>> items) { items_ = std::move(items); }
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }

 private:
  friend ReplyModel<RankPerMD>;
  static const reply::Fields<RankPerMD>& replyFields();

  std::vector<std::shared_ptr<RankPerItems>> items_;
  double result_ = 0;
  ReplyText msg_;
};
