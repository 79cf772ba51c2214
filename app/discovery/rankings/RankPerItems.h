#pragma once

#include <string>

#include "app/shell/net/ReplyModel.h"

// One user of a charm or wealth ranking. The id and the ranked value are shown as the server's
// value reads in text: a missing one reads "(null)".
class RankPerItems : public ReplyModel<RankPerItems> {
  FOUNDATION_CLASS(RankPerItems)

 public:
  std::string nickName() const { return nickName_.value_or(""); }
  void setNickName(std::string value) { nickName_ = std::move(value); }
  std::string userId() const { return userId_.value_or("(null)"); }
  void setUserId(std::string value) { userId_ = std::move(value); }
  std::string headImage() const { return headImage_.value_or(""); }
  void setHeadImage(std::string value) { headImage_ = std::move(value); }
  std::string charm() const { return charm_.value_or("(null)"); }
  void setCharm(std::string value) { charm_ = std::move(value); }
  double sort() const { return sort_; }
  void setSort(double value) { sort_ = value; }

 private:
  friend ReplyModel<RankPerItems>;
  static const reply::Fields<RankPerItems>& replyFields();

  ReplyText nickName_;
  ReplyText userId_;
  ReplyText headImage_;
  ReplyText charm_;
  double sort_ = 0;
};
