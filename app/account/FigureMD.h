#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/account/FigureItems.h"
#include "app/shell/ReplyModel.h"

// The path of the personality types.
inline constexpr const char* kUserTypeListPath = "/velqo/usertypelist";

// The "/velqo/usertypelist" reply: the types by sex, the result (1 success) and the server's
// message.
class FigureMD : public ReplyModel<FigureMD> {
  FOUNDATION_CLASS(FigureMD)

 public:
  const std::vector<std::shared_ptr<FigureItems>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<FigureItems>> items) { items_ = std::move(items); }
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }

 private:
  friend ReplyModel<FigureMD>;
  static const reply::Fields<FigureMD>& replyFields();

  std::vector<std::shared_ptr<FigureItems>> items_;
  double result_ = 0;
  ReplyText msg_;
};
