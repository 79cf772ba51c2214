/*
 * Keeps one list row in memory, shared between the list that owns it and the cell that paints from
 * it. ReplyModel fills it through the private key table, and getters supply fallbacks for texts
 * that never arrived. The read mark is the one value the list changes afterwards, and that change
 * stays in this object.
 */
#pragma once

#include <string>

#include "app/shell/net/ReplyModel.h"

// One row of the user's bottle list: the bottle, the user the row shows, and whether the row is
// unread (is_read 0; the list writes -1 once the row is opened).
// Ids come as texts or numbers; a missing id reads "(null)".
class DriftItems : public ReplyModel<DriftItems> {
  FOUNDATION_CLASS(DriftItems)

 public:
  // "(null)" stands in only for an id that was never stored; an id set to "" reads "".
  std::string itemsIdentifier() const { return itemsIdentifier_.value_or("(null)"); }
  void setItemsIdentifier(std::string value) { itemsIdentifier_ = std::move(value); }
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
  std::string replyContent() const { return replyContent_.value_or(""); }
  void setReplyContent(std::string value) { replyContent_ = std::move(value); }
  // The cell's dot needs exactly 0 here, so 1 from the server and -1 from the list both count as
  // read.
  double isRead() const { return isRead_; }
  void setIsRead(double value) { isRead_ = value; }

 private:
  friend ReplyModel<DriftItems>;
  static const reply::Fields<DriftItems>& replyFields();

  ReplyText itemsIdentifier_;
  ReplyText senderId_;
  ReplyText nickName_;
  ReplyText headImage_;
  double sex_ = 0;
  ReplyText birthday_;
  ReplyText bottleText_;
  ReplyText bottleImage_;
  ReplyText bottleSendTime_;
  ReplyText replyContent_;
  // Starts at 0, so an item made without a reply counts as unread until setIsRead() says
  // otherwise.
  double isRead_ = 0;
};
