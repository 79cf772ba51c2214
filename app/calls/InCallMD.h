/*
 * Holds the reply that lists which users are talking to each other: InCallMD owns the list, and
 * each InCallChatingList is one pair. Both leave the reply handling to ReplyModel and supply only
 * a field table. Texts may be absent, which the getters turn into empty strings.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/net/ReplyModel.h"

// One pair of users in a call with each other ("chating_list" of "velqo/chatinguserlist").
class InCallChatingList : public ReplyModel<InCallChatingList> {
  FOUNDATION_CLASS(InCallChatingList)

 public:
  // Carried, not shown.
  double status() const { return status_; }
  // Ids are kept as doubles, which hold whole numbers exactly only up to 2^53 (9007199254740992).
  double fromUserId() const { return fromUserId_; }
  std::string fromUserNickName() const { return fromUserNickName_.value_or(""); }
  void setFromUserNickName(std::string value) { fromUserNickName_ = std::move(value); }
  std::string fromUserHeadImage() const { return fromUserHeadImage_.value_or(""); }
  double toUserId() const { return toUserId_; }
  std::string toUserNickName() const { return toUserNickName_.value_or(""); }
  std::string toUserHeadImage() const { return toUserHeadImage_.value_or(""); }

 private:
  // Lets the base class reach the private field table.
  friend ReplyModel<InCallChatingList>;
  static const reply::Fields<InCallChatingList>& replyFields();

  double status_ = 0;
  double fromUserId_ = 0;
  ReplyText fromUserNickName_;
  ReplyText fromUserHeadImage_;
  double toUserId_ = 0;
  ReplyText toUserNickName_;
  ReplyText toUserHeadImage_;
};

// The answer of "velqo/chatinguserlist": the pairs in a call right now.
class InCallMD : public ReplyModel<InCallMD> {
  FOUNDATION_CLASS(InCallMD)

 public:
  // 1: success.
  double result() const { return result_; }
  // Refers to the model's own vector; a copy of it still shares the same pair objects.
  const std::vector<std::shared_ptr<InCallChatingList>>& chatingList() const { return chatingList_; }
  std::string msg() const { return msg_.value_or(""); }

 private:
  friend ReplyModel<InCallMD>;
  static const reply::Fields<InCallMD>& replyFields();

  // Starts at 0, so a model that was never filled does not read as a success.
  double result_ = 0;
  std::vector<std::shared_ptr<InCallChatingList>> chatingList_;
  ReplyText msg_;
};
