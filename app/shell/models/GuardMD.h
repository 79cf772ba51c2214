#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/net/AppServerApi.h"
#include "app/shell/net/ReplyModel.h"

// One guard angel: a user who gave the listed user a guard gift, lifetime or month.
class GuardItems : public ReplyModel<GuardItems> {
  FOUNDATION_CLASS(GuardItems)

 public:
  std::string sendTime() const { return sendTime_.value_or(""); }
  void setSendTime(std::string value) { sendTime_ = std::move(value); }
  // Names the guard gift's picture.
  std::string giftCode() const { return giftCode_.value_or(""); }
  void setGiftCode(std::string value) { giftCode_ = std::move(value); }
  std::string senderHeadImage() const { return senderHeadImage_.value_or(""); }
  void setSenderHeadImage(std::string value) { senderHeadImage_ = std::move(value); }
  double giftCount() const { return giftCount_; }
  void setGiftCount(double value) { giftCount_ = value; }
  std::string giftName() const { return giftName_.value_or(""); }
  void setGiftName(std::string value) { giftName_ = std::move(value); }
  double giftId() const { return giftId_; }
  void setGiftId(double value) { giftId_ = value; }
  // The kind of guard gift ("watch_type"). Badges read exactly 1 as gold; the panel reads 0 as
  // a lifetime guard and anything else as a month guard.
  double isSliver() const { return isSliver_; }
  void setIsSliver(double value) { isSliver_ = value; }
  // A numeric id reads as its decimal text.
  std::string senderId() const { return senderId_.value_or(""); }
  void setSenderId(std::string value) { senderId_ = std::move(value); }
  std::string senderNickName() const { return senderNickName_.value_or(""); }
  void setSenderNickName(std::string value) { senderNickName_ = std::move(value); }

  // The badge ring of this kind: "goldbg" or "silverbg".
  const char* ringImageName() const { return isSliver_ == 1 ? "goldbg" : "silverbg"; }
  // The guard gift's name as the panel says it.
  const char* guardKindText() const { return isSliver_ != 0 ? "月守护" : "终身守护"; }

 private:
  friend ReplyModel<GuardItems>;
  static const reply::Fields<GuardItems>& replyFields();

  ReplyText sendTime_;
  ReplyText giftCode_;
  ReplyText senderHeadImage_;
  double giftCount_ = 0;
  ReplyText giftName_;
  double giftId_ = 0;
  double isSliver_ = 0;
  ReplyText senderId_;
  ReplyText senderNickName_;
};

// The answer of "/velqo/watchmanlist": one user's guard angels. `userID` is not in the answer:
// the reader sets it to the listed user's id, so that panels can tell the owner.
class GuardMD : public ReplyModel<GuardMD> {
  FOUNDATION_CLASS(GuardMD)

 public:

  const std::vector<std::shared_ptr<GuardItems>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<GuardItems>> items) { items_ = std::move(items); }
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }
  const std::string& userID() const { return userID_; }
  void setUserID(std::string value) { userID_ = std::move(value); }

 private:
  friend ReplyModel<GuardMD>;
  static const reply::Fields<GuardMD>& replyFields();

  std::vector<std::shared_ptr<GuardItems>> items_;
  double result_ = 0;
  ReplyText msg_;
  std::string userID_;
};
