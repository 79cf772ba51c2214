/*
 * Holds one invitation as plain values: replyFields() ties the private fields to the reply's keys,
 * and the getters hand out copies, with an unset text read as empty.
 */
#pragma once

#include <string>

#include "app/shell/net/ReplyModel.h"

// One invitation into another user's house.
class HouseInviteItems : public ReplyModel<HouseInviteItems> {
  FOUNDATION_CLASS(HouseInviteItems)

 public:
  // The inviter's.
  std::string nickName() const { return nickName_.value_or(""); }
  void setNickName(std::string value) { nickName_ = std::move(value); }
  // The invitation's id.
  std::string itemsIdentifier() const { return itemsIdentifier_.value_or(""); }
  void setItemsIdentifier(std::string value) { itemsIdentifier_ = std::move(value); }
  double houseKind() const { return houseKind_; }
  void setHouseKind(double value) { houseKind_ = value; }
  // Handed out as stored, without the clamp to 1...11 that HouseItems::level() applies.
  double houseLevel() const { return houseLevel_; }
  void setHouseLevel(double value) { houseLevel_ = value; }
  // The inviter's.
  std::string userId() const { return userId_.value_or(""); }
  void setUserId(std::string value) { userId_ = std::move(value); }
  std::string headImage() const { return headImage_.value_or(""); }
  void setHeadImage(std::string value) { headImage_ = std::move(value); }

 private:
  // replyFields() is private, so the base class needs friendship to reach the table.
  friend ReplyModel<HouseInviteItems>;
  static const reply::Fields<HouseInviteItems>& replyFields();

  ReplyText nickName_;
  ReplyText itemsIdentifier_;
  double houseKind_ = 0;
  double houseLevel_ = 0;
  ReplyText userId_;
  ReplyText headImage_;
};
