#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/discovery/bottles/DriftItems.h"
#include "app/shell/net/ReplyModel.h"

// A page of the user's bottles ("/velqo/mydriftingbottlelist"). "items" may be a list or a
// single dictionary; anything else gives no rows.
class DriftMD : public ReplyModel<DriftMD> {
  FOUNDATION_CLASS(DriftMD)

 public:
  const std::vector<std::shared_ptr<DriftItems>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<DriftItems>> items) { items_ = std::move(items); }
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }

 private:
  friend ReplyModel<DriftMD>;
  static const reply::Fields<DriftMD>& replyFields();

  std::vector<std::shared_ptr<DriftItems>> items_;
  double result_ = 0;
  ReplyText msg_;
};
