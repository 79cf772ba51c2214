#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/models/GiftItems.h"
#include "app/shell/net/ReplyModel.h"

// The answer of every gift list: the gift catalogue, the received gifts and a user's guard
// gifts. The guard fields are not in the answer: whoever reads a guard gift list fills them
// with the viewed user's guard and id.
class GiftMD : public ReplyModel<GiftMD> {
  FOUNDATION_CLASS(GiftMD)

 public:
  const std::vector<std::shared_ptr<GiftItems>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<GiftItems>> items) { items_ = std::move(items); }
  // 1 success.
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }
  double totalFee() const { return totalFee_; }
  void setTotalFee(double value) { totalFee_ = value; }

  const std::string& guardNickName() const { return guardNickName_; }
  void setGuardNickName(std::string value) { guardNickName_ = std::move(value); }
  const std::string& guardHeadImage() const { return guardHeadImage_; }
  void setGuardHeadImage(std::string value) { guardHeadImage_ = std::move(value); }
  const std::string& guardID() const { return guardID_; }
  void setGuardID(std::string value) { guardID_ = std::move(value); }
  const std::string& userID() const { return userID_; }
  void setUserID(std::string value) { userID_ = std::move(value); }

 private:
  friend ReplyModel<GiftMD>;
  static const reply::Fields<GiftMD>& replyFields();

  std::vector<std::shared_ptr<GiftItems>> items_;
  double result_ = 0;
  ReplyText msg_;
  double totalFee_ = 0;
  std::string guardNickName_;
  std::string guardHeadImage_;
  std::string guardID_;
  std::string userID_;
};
