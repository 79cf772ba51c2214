#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/models/HomeUsers.h"
#include "app/shell/net/ReplyModel.h"

// The reply of every user list: the users in server order, the result (1 success) and the
// server's message.
class HomeModel : public ReplyModel<HomeModel> {
  FOUNDATION_CLASS(HomeModel)

 public:
  const std::vector<std::shared_ptr<HomeUsers>>& users() const { return users_; }
  void setUsers(std::vector<std::shared_ptr<HomeUsers>> users) { users_ = std::move(users); }
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }

 private:
  friend ReplyModel<HomeModel>;
  static const reply::Fields<HomeModel>& replyFields();

  std::vector<std::shared_ptr<HomeUsers>> users_;
  double result_ = 0;
  ReplyText msg_;
};
