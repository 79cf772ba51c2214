/*
 * Stores a conversation as optional texts and plain doubles, while callers get ordinary strings
 * and numbers. A text that was never stored is replaced by a fallback inside its getter, so the
 * member itself still tells missing from empty. ReplyModel takes this class as its own template
 * argument and reaches the private key table through the friend declaration. The setters let a
 * screen fill an object without a server reply.
 */
#pragma once

#include <string>

#include "app/shell/net/ReplyModel.h"

// One bottle's conversation ("/velqo/driftingbottledetail"): the bottle, its thrower, its catcher and
// the catcher's reply (empty while there is none). Also filled by hand for a bottle just caught.
// Ids come as texts or numbers; a missing id reads "(null)".
class DriftDetailsMD : public ReplyModel<DriftDetailsMD> {
  FOUNDATION_CLASS(DriftDetailsMD)

 public:
  // The fallback applies only while nothing is stored. After setInternalBaseClassIdentifier("")
  // this gives "", not "(null)", so code testing for an absent id has to consider both.
  std::string internalBaseClassIdentifier() const { return internalBaseClassIdentifier_.value_or("(null)"); }
  void setInternalBaseClassIdentifier(std::string value) { internalBaseClassIdentifier_ = std::move(value); }
  std::string senderId() const { return senderId_.value_or("(null)"); }
  void setSenderId(std::string value) { senderId_ = std::move(value); }
  // For texts other than ids, missing and empty both read "", so a caller cannot tell them apart.
  std::string senderNickName() const { return senderNickName_.value_or(""); }
  void setSenderNickName(std::string value) { senderNickName_ = std::move(value); }
  std::string senderHeadImage() const { return senderHeadImage_.value_or(""); }
  void setSenderHeadImage(std::string value) { senderHeadImage_ = std::move(value); }
  double senderSex() const { return senderSex_; }
  void setSenderSex(double value) { senderSex_ = value; }
  std::string senderBirthday() const { return senderBirthday_.value_or(""); }
  void setSenderBirthday(std::string value) { senderBirthday_ = std::move(value); }
  std::string catcherId() const { return catcherId_.value_or("(null)"); }
  void setCatcherId(std::string value) { catcherId_ = std::move(value); }
  std::string catcherNickName() const { return catcherNickName_.value_or(""); }
  void setCatcherNickName(std::string value) { catcherNickName_ = std::move(value); }
  std::string catcherHeadImage() const { return catcherHeadImage_.value_or(""); }
  void setCatcherHeadImage(std::string value) { catcherHeadImage_ = std::move(value); }
  double catcherSex() const { return catcherSex_; }
  void setCatcherSex(double value) { catcherSex_ = value; }
  std::string catcherBirthday() const { return catcherBirthday_.value_or(""); }
  void setCatcherBirthday(std::string value) { catcherBirthday_ = std::move(value); }
  std::string bottleText() const { return bottleText_.value_or(""); }
  void setBottleText(std::string value) { bottleText_ = std::move(value); }
  std::string bottleImage() const { return bottleImage_.value_or(""); }
  void setBottleImage(std::string value) { bottleImage_ = std::move(value); }
  std::string bottleSendTime() const { return bottleSendTime_.value_or(""); }
  void setBottleSendTime(std::string value) { bottleSendTime_ = std::move(value); }
  // The reply arrives under the key "reply_content", not under a key named like this member.
  std::string replyText() const { return replyText_.value_or(""); }
  void setReplyText(std::string value) { replyText_ = std::move(value); }
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }

 private:
  // Needed because replyFields() is private and the base class has to call it.
  friend ReplyModel<DriftDetailsMD>;
  static const reply::Fields<DriftDetailsMD>& replyFields();

  ReplyText internalBaseClassIdentifier_;
  ReplyText senderId_;
  ReplyText senderNickName_;
  ReplyText senderHeadImage_;
  double senderSex_ = 0;
  ReplyText senderBirthday_;
  ReplyText catcherId_;
  ReplyText catcherNickName_;
  ReplyText catcherHeadImage_;
  double catcherSex_ = 0;
  ReplyText catcherBirthday_;
  ReplyText bottleText_;
  ReplyText bottleImage_;
  ReplyText bottleSendTime_;
  ReplyText replyText_;
  // Starts at 0, and so it stays in an object filled by hand unless setResult() is called. ScoopVC
  // therefore tests the result of its BottleMD, not of this object.
  double result_ = 0;
  ReplyText msg_;
};
