/*
 * Holds one reply to a catch as plain values with getters and setters. The ReplyModel base is
 * given the class itself as its parameter and works from the field table that replyFields returns.
 * Texts remember whether they were set, and the getters choose what a missing one reads as;
 * numbers have no such state.
 */
#pragma once

#include <string>

#include "app/shell/net/ReplyModel.h"

// The answer of a catch ("/velqo/catchdriftingbottle"): the caught bottle and its thrower beside the
// result (1 caught, or nothing when the id is "0"; 232 confirmation needed; 212 coins short).
// Ids come as texts or numbers; a missing id reads "(null)".
class BottleMD : public ReplyModel<BottleMD> {
  FOUNDATION_CLASS(BottleMD)

 public:
  // A missing id reads differently from "0", the id of a catch that brought nothing, so callers
  // can tell the two apart.
  std::string internalBaseClassIdentifier() const { return internalBaseClassIdentifier_.value_or("(null)"); }
  void setInternalBaseClassIdentifier(std::string value) { internalBaseClassIdentifier_ = std::move(value); }
  std::string senderId() const { return senderId_.value_or("(null)"); }
  void setSenderId(std::string value) { senderId_ = std::move(value); }
  std::string nickName() const { return nickName_.value_or(""); }
  void setNickName(std::string value) { nickName_ = std::move(value); }
  std::string headImage() const { return headImage_.value_or(""); }
  void setHeadImage(std::string value) { headImage_ = std::move(value); }
  double sex() const { return sex_; }
  void setSex(double value) { sex_ = value; }
  std::string birthday() const { return birthday_.value_or(""); }
  void setBirthday(std::string value) { birthday_ = std::move(value); }
  std::string bottleText() const { return bottleText_.value_or(""); }
  void setBottleText(std::string value) { bottleText_ = std::move(value); }
  std::string bottleImage() const { return bottleImage_.value_or(""); }
  void setBottleImage(std::string value) { bottleImage_ = std::move(value); }
  std::string bottleSendTime() const { return bottleSendTime_.value_or(""); }
  void setBottleSendTime(std::string value) { bottleSendTime_ = std::move(value); }
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }

 private:
  // replyFields is private, so the base needs this to reach it.
  friend ReplyModel<BottleMD>;
  static const reply::Fields<BottleMD>& replyFields();

  ReplyText internalBaseClassIdentifier_;
  ReplyText senderId_;
  ReplyText nickName_;
  ReplyText headImage_;
  // Starts at 0, so a reply without this number can't be told from one that sends 0; the same
  // holds for result_, where 0 is not the success code.
  double sex_ = 0;
  ReplyText birthday_;
  ReplyText bottleText_;
  ReplyText bottleImage_;
  ReplyText bottleSendTime_;
  double result_ = 0;
  ReplyText msg_;
};
