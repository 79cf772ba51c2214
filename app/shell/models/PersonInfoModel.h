#pragma once

#include <cstdint>
#include <string>

#include "app/shell/net/AppServerApi.h"
#include "app/shell/net/ReplyModel.h"

// Another user's profile and their relation to the logged-in user, as "velqo/friendinfo/"
// answers it. The archive keeps only the profile fields (head image, occupation, sex, fans,
// tags, call price, level, signature, distance, result and msg); copies keep those and the
// user id. Main thread.
class PersonInfoModel : public ReplyModel<PersonInfoModel> {
  FOUNDATION_CLASS(PersonInfoModel)

 public:
  // "" when absent or empty.
  std::string headImage() const { return headImage_.value_or(""); }
  void setHeadImage(std::string value) { headImage_ = std::move(value); }
  // "未知" when absent or empty.
  std::string occupation() const;
  void setOccupation(std::string value) { occupation_ = std::move(value); }
  // 1 male, 2 female.
  double sex() const { return sex_; }
  void setSex(double value) { sex_ = value; }
  double fansCount() const { return fansCount_; }
  void setFansCount(double value) { fansCount_ = value; }
  // Interest tags; "" when absent or empty.
  std::string tags() const { return tags_.value_or(""); }
  void setTags(std::string value) { tags_ = std::move(value); }
  std::string userId() const { return userId_.value_or(""); }
  void setUserId(std::string value) { userId_ = std::move(value); }
  // Call price in coins per minute.
  double chatCoin() const { return chatCoin_; }
  void setChatCoin(double value) { chatCoin_ = value; }
  // Never below 1.
  double level() const { return level_ < 1 ? 1 : level_; }
  void setLevel(double value) { level_ = value; }
  double vipLevel() const { return vipLevel_; }
  void setVipLevel(double value) { vipLevel_ = value; }
  // "这个人很懒，什么也没说……" when absent or empty.
  std::string signature() const;
  void setSignature(std::string value) { signature_ = std::move(value); }
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  double distance() const { return distance_; }
  void setDistance(double value) { distance_ = value; }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }
  // When absent or empty: the app's name followed by "男神" for sex 1, else "女神".
  std::string nickName() const;
  void setNickName(std::string value) { nickName_ = std::move(value); }
  bool isFans() const { return isFans_; }
  void setIsFans(bool value) { isFans_ = value; }
  // Whether this user follows the logged-in user.
  bool isMyFans() const { return isMyFans_; }
  void setIsMyFans(bool value) { isMyFans_ = value; }
  // Whether this user has blacklisted the logged-in user.
  bool isInblack() const { return isInblack_; }
  void setIsInblack(bool value) { isInblack_ = value; }
  // Whether the logged-in user has blacklisted this user.
  bool isInMyblack() const { return isInMyblack_; }
  void setIsInMyblack(bool value) { isInMyblack_ = value; }
  std::int64_t kind() const { return kind_; }
  void setKind(std::int64_t value) { kind_ = value; }
  // Whether the logged-in user may call this user.
  bool couldPhone() const { return couldPhone_; }
  void setCouldPhone(bool value) { couldPhone_ = value; }
  bool isDisabled() const { return isDisabled_; }
  void setIsDisabled(bool value) { isDisabled_ = value; }
  std::string guardID() const { return guardID_.value_or(""); }
  void setGuardID(std::string value) { guardID_ = std::move(value); }
  std::string guardNickName() const { return guardNickName_.value_or(""); }
  void setGuardNickName(std::string value) { guardNickName_ = std::move(value); }
  std::string guardHeadImage() const { return guardHeadImage_.value_or(""); }
  void setGuardHeadImage(std::string value) { guardHeadImage_ = std::move(value); }
  std::string birthday() const { return birthday_.value_or(""); }
  void setBirthday(std::string value) { birthday_ = std::move(value); }
  std::int64_t charmLevel() const { return charmLevel_; }
  void setCharmLevel(std::int64_t value) { charmLevel_ = value; }
  // Real-person certification state (reply key "Is_authened").
  std::int64_t isAuthened() const { return isAuthened_; }
  void setIsAuthened(std::int64_t value) { isAuthened_ = value; }
  std::string voiceUrl() const { return voiceUrl_.value_or(""); }
  void setVoiceUrl(std::string value) { voiceUrl_ = std::move(value); }

  // "%ld人" of the whole fan count, or "暂无粉丝" when it is 0.
  std::string getFins() const;

 private:
  friend ReplyModel<PersonInfoModel>;
  static const reply::Fields<PersonInfoModel>& replyFields();

  ReplyText headImage_;
  ReplyText occupation_;
  double sex_ = 0;
  double fansCount_ = 0;
  ReplyText tags_;
  ReplyText userId_;
  double chatCoin_ = 0;
  double level_ = 0;
  double vipLevel_ = 0;
  ReplyText signature_;
  double result_ = 0;
  double distance_ = 0;
  ReplyText msg_;
  ReplyText nickName_;
  bool isFans_ = false;
  bool isMyFans_ = false;
  bool isInblack_ = false;
  bool isInMyblack_ = false;
  std::int64_t kind_ = 0;
  bool couldPhone_ = false;
  bool isDisabled_ = false;
  ReplyText guardID_;
  ReplyText guardNickName_;
  ReplyText guardHeadImage_;
  ReplyText birthday_;
  std::int64_t charmLevel_ = 0;
  std::int64_t isAuthened_ = 0;
  ReplyText voiceUrl_;
};
