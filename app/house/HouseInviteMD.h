/*
 * Carries the result code, the message and the shared invitation objects of one reply;
 * replyFields() names the keys they are tied to.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/house/HouseInviteItems.h"
#include "app/shell/net/ReplyModel.h"

// The answer of "/velqo/invitationlist": the invitations the user received.
class HouseInviteMD : public ReplyModel<HouseInviteMD> {
  FOUNDATION_CLASS(HouseInviteMD)

 public:
  // The reference points into this model, so a caller that outlives the model must copy the vector
  // or its pointers.
  const std::vector<std::shared_ptr<HouseInviteItems>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<HouseInviteItems>> items) { items_ = std::move(items); }
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }

 private:
  friend ReplyModel<HouseInviteMD>;
  static const reply::Fields<HouseInviteMD>& replyFields();

  std::vector<std::shared_ptr<HouseInviteItems>> items_;
  double result_ = 0;
  ReplyText msg_;
};
