#pragma once

#include <string>

#include "app/shell/net/ReplyModel.h"

// The answer of the chat permission check: whether the peer blacklisted the user, whether the
// user gave the peer a gift, whether the peer refuses strangers and whether both are friends.
// Missing answers read as all zeros, which gates nothing. Main thread.
class ChatPowerMD : public ReplyModel<ChatPowerMD> {
  FOUNDATION_CLASS(ChatPowerMD)

 public:
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  double isInBlack() const { return isInBlack_; }
  void setIsInBlack(double value) { isInBlack_ = value; }
  double isSendGift() const { return isSendGift_; }
  void setIsSendGift(double value) { isSendGift_ = value; }
  double isRefuseHarass() const { return isRefuseHarass_; }
  void setIsRefuseHarass(double value) { isRefuseHarass_ = value; }
  double isFriend() const { return isFriend_; }
  void setIsFriend(double value) { isFriend_ = value; }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }

 private:
  friend ReplyModel<ChatPowerMD>;
  static const reply::Fields<ChatPowerMD>& replyFields();

  double result_ = 0;
  double isInBlack_ = 0;
  double isSendGift_ = 0;
  double isRefuseHarass_ = 0;
  double isFriend_ = 0;
  ReplyText msg_;
};
