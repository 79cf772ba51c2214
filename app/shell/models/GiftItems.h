#pragma once

#include <cstdint>
#include <string>

#include "app/shell/net/ReplyModel.h"

// One gift of a gift list: a catalogue entry of the gift picker (name, id, code, price) or a
// received gift (its sender, time and count). The code names the gift's image resource.
class GiftItems : public ReplyModel<GiftItems> {
  FOUNDATION_CLASS(GiftItems)

 public:
  std::string giftName() const { return giftName_.value_or(""); }
  void setGiftName(std::string value) { giftName_ = std::move(value); }
  // The gift id that the senders send.
  std::string itemsIdentifier() const { return itemsIdentifier_.value_or(""); }
  void setItemsIdentifier(std::string value) { itemsIdentifier_ = std::move(value); }
  std::string senderID() const { return senderID_.value_or(""); }
  void setSenderID(std::string value) { senderID_ = std::move(value); }
  std::string senderImg() const { return senderImg_.value_or(""); }
  void setSenderImg(std::string value) { senderImg_ = std::move(value); }
  // "yyyy-MM-dd HH:mm:ss".
  std::string sendTime() const { return sendTime_.value_or(""); }
  void setSendTime(std::string value) { sendTime_ = std::move(value); }
  std::string senderName() const { return senderName_.value_or(""); }
  void setSenderName(std::string value) { senderName_ = std::move(value); }
  std::string giftCode() const { return giftCode_.value_or(""); }
  void setGiftCode(std::string value) { giftCode_ = std::move(value); }
  // In coins.
  double price() const { return price_; }
  void setPrice(double value) { price_ = value; }
  double sort() const { return sort_; }
  void setSort(double value) { sort_ = value; }
  double giftCount() const { return giftCount_; }
  void setGiftCount(double value) { giftCount_ = value; }

  // The chat's gift message for `count` of this gift from `senderId`: sender id, gift name,
  // gift code and count joined by "SPTKEY".
  std::string giftMessageText(const std::string& senderId, std::int64_t count) const;

 private:
  friend ReplyModel<GiftItems>;
  static const reply::Fields<GiftItems>& replyFields();

  ReplyText giftName_;
  ReplyText itemsIdentifier_;
  ReplyText senderID_;
  ReplyText senderImg_;
  ReplyText sendTime_;
  ReplyText senderName_;
  ReplyText giftCode_;
  double price_ = 0;
  double sort_ = 0;
  double giftCount_ = 0;
};
