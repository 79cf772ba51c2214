/*
 * Holds one listed user as plain values that a reply fills through the class's field table and
 * that screens read through getters. Text members remember whether a value was ever given, while
 * the getters flatten an absent text to "". Numbers start at 0, so a missing number and a sent 0
 * look the same.
 */
#pragma once

#include <string>

#include "app/shell/net/ReplyModel.h"

// One user of a user list (the home list, friends, follows and fans, the blacklist,
// apprentices).
class HomeUsers : public ReplyModel<HomeUsers> {
  FOUNDATION_CLASS(HomeUsers)

 public:
  // An absent nickname and an empty one both read as "", so a caller that wants a placeholder has
  // to supply it.
  std::string nickName() const { return nickName_.value_or(""); }
  void setNickName(std::string value) { nickName_ = std::move(value); }
  // 1 male, 2 female.
  double sex() const { return sex_; }
  void setSex(double value) { sex_ = value; }
  std::string signature() const { return signature_.value_or(""); }
  void setSignature(std::string value) { signature_ = std::move(value); }
  std::string headImage() const { return headImage_.value_or(""); }
  void setHeadImage(std::string value) { headImage_ = std::move(value); }
  // "yyyy-MM-dd".
  std::string birthday() const { return birthday_.value_or(""); }
  void setBirthday(std::string value) { birthday_ = std::move(value); }
  // Joined by ",".
  std::string tags() const { return reply::textOr(tags_, ""); }
  void setTags(std::string value) { tags_ = std::move(value); }
  std::string userID() const { return userID_.value_or(""); }
  void setUserID(std::string value) { userID_ = std::move(value); }
  double level() const { return level_; }
  void setLevel(double value) { level_ = value; }
  // 0 not VIP.
  double vipLevel() const { return vipLevel_; }
  void setVipLevel(double value) { vipLevel_ = value; }
  // "yyyy-MM-dd HH:mm:ss".
  std::string lastOnlineTime() const { return reply::textOr(lastOnlineTime_, ""); }
  void setLastOnlineTime(std::string value) { lastOnlineTime_ = std::move(value); }
  // The voice signature's address; "" when the user has none.
  std::string voiceUrl() const { return voiceUrl_.value_or(""); }
  void setVoiceUrl(std::string value) { voiceUrl_ = std::move(value); }

 private:
  // The table is private, so the base needs this friendship to reach it.
  friend ReplyModel<HomeUsers>;
  static const reply::Fields<HomeUsers>& replyFields();

  ReplyText nickName_;
  // 0 until a reply or setter gives a value, which is neither of the two sexes.
  double sex_ = 0;
  ReplyText signature_;
  ReplyText headImage_;
  ReplyText birthday_;
  ReplyText tags_;
  ReplyText userID_;
  double level_ = 0;
  double vipLevel_ = 0;
  ReplyText lastOnlineTime_;
  ReplyText voiceUrl_;
};
