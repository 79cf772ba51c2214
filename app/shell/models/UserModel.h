#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/shell/net/ReplyModel.h"

// User-defaults keys of the logged-in user.
inline constexpr const char* kUserInformationKey = "UserInformation";  // Base64 of the archive, as data
inline constexpr const char* kLoginStateKey = "LOGIN_STATE";           // true while logged in
// The typed login password: an account of the secure store (services::Keychain), never a
// user-defaults entry.
inline constexpr const char* kLoginPasswordKey = "LOGIN_PSW_TURMEL";

// The profile of the user logged in to the application server: one shared instance, filled
// from the login and own-profile replies, persisted in user defaults and restored at every
// start. The payout account is the exception: it is kept in the secure store, per user, and
// never archived into user defaults. Next to it, the login flag and the stored login password.
// Main thread, except that the first sharedInstance() may come from any thread.
class UserModel : public ReplyModel<UserModel> {
  FOUNDATION_CLASS(UserModel)

 public:
  // The shared user, restored from "UserInformation" on first use; empty when nothing (or
  // nothing readable) is stored.
  static std::shared_ptr<UserModel> sharedInstance();
  // Archives the model into "UserInformation", writes user defaults to storage and rebuilds
  // the shared instance from what was stored. Holders of the old instance keep its values.
  static void reloadWithModel(const UserModel& model);
  // Drops the shared instance and restores it from "UserInformation".
  static void reloadNew();
  // Stores or removes the login flag and writes user defaults to storage.
  static void SaveLogIN(bool loggedIn);
  static bool logInState();
  // The user data string of outgoing chat messages: head image, nickname and sex joined by
  // "SPTKEY", an empty head image or nickname written as "K" (see getUserData in the .cpp).
  static std::string getUserData();
  // The app's name followed by "男神" for sex 1, else "女神".
  static std::string getDefalutNickName(std::int64_t sex);

  // The stored login password; "" when there is none.
  static std::string psw();
  // Stores a non-empty password; an empty one removes it.
  static void setPsw(const std::string& password);

  // The editable profile under its reply keys, stored values themselves, none as "".
  foundation::Value dicParams() const;
  // "男" for sex 1, else "女".
  std::string getSex() const;
  // The nickname with "先生" for sex 1 or "女士" for sex 2; alone when empty or of another sex.
  std::string getName() const;
  // The mobile number with its four characters from index 3 masked as "****" when it has 9
  // characters or more.
  std::string getTelephone() const;
  // An 11-character mobile number in groups of 3, 4 and 4 with one blank between them.
  std::string getMoble() const;

  std::string userID() const { return userID_.value_or(""); }
  void setUserID(std::string value) { userID_ = std::move(value); }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }
  std::string telephone() const { return telephone_.value_or(""); }
  void setTelephone(std::string value) { telephone_ = std::move(value); }
  std::string tags() const { return tags_.value_or(""); }
  void setTags(std::string value) { tags_ = std::move(value); }
  std::string nicename() const { return nicename_.value_or(""); }
  void setNicename(std::string value) { nicename_ = std::move(value); }
  std::string headimgpath() const { return headimgpath_.value_or(""); }
  void setHeadimgpath(std::string value) { headimgpath_ = std::move(value); }
  std::string signature() const { return signature_.value_or(""); }
  void setSignature(std::string value) { signature_ = std::move(value); }
  std::string occupation() const { return occupation_.value_or(""); }
  void setOccupation(std::string value) { occupation_ = std::move(value); }
  // "yyyy-MM-dd".
  std::string birthday() const { return birthday_.value_or(""); }
  void setBirthday(std::string value) { birthday_ = std::move(value); }
  // The bound payout account.
  std::string alipayAccont() const { return alipayAccont_.value_or(""); }
  void setAlipayAccont(std::string value) { alipayAccont_ = std::move(value); }
  // The head image's stored value, sent back as "head_image" in profile updates.
  std::string headValue() const { return headValue_.value_or(""); }
  void setHeadValue(std::string value) { headValue_ = std::move(value); }
  std::string vipEndTime() const { return vipEndTime_.value_or(""); }
  void setVipEndTime(std::string value) { vipEndTime_ = std::move(value); }
  double amount() const { return amount_; }
  void setAmount(double value) { amount_ = value; }
  // Coin balance.
  double userMoney() const { return userMoney_; }
  void setUserMoney(double value) { userMoney_ = value; }
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  // 1 male, 2 female.
  double sex() const { return sex_; }
  void setSex(double value) { sex_ = value; }
  double level() const { return level_; }
  void setLevel(double value) { level_ = value; }
  // Call price in coins per minute.
  double chatCoin() const { return chatCoin_; }
  void setChatCoin(double value) { chatCoin_ = value; }
  double vipLevel() const { return vipLevel_; }
  void setVipLevel(double value) { vipLevel_ = value; }
  // Never below 1.
  double experieValue() const { return experieValue_ < 1 ? 1 : experieValue_; }
  void setExperieValue(double value) { experieValue_ = value; }
  // Anti-harassment switch, 1 on.
  double harass() const { return harass_; }
  void setHarass(double value) { harass_ = value; }
  double charmLevel() const { return charmLevel_; }
  void setCharmLevel(double value) { charmLevel_ = value; }
  // Points balance.
  double moneyIntegral() const { return moneyIntegral_; }
  void setMoneyIntegral(double value) { moneyIntegral_ = value; }
  // 0 not certified, 1 certified, 2 under review.
  double isAuthened() const { return isAuthened_; }
  void setIsAuthened(double value) { isAuthened_ = value; }
  double hideWatchman() const { return hideWatchman_; }
  void setHideWatchman(double value) { hideWatchman_ = value; }
  double sayHi() const { return sayHi_; }
  void setSayHi(double value) { sayHi_ = value; }
  std::string voiceUrl() const { return voiceUrl_.value_or(""); }
  void setVoiceUrl(std::string value) { voiceUrl_ = std::move(value); }
  double voiceDuration() const { return voiceDuration_; }
  void setVoiceDuration(double value) { voiceDuration_ = value; }
  std::string voiceValue() const { return voiceValue_.value_or(""); }
  void setVoiceValue(std::string value) { voiceValue_ = std::move(value); }
  std::string figurelabel() const { return figurelabel_.value_or(""); }
  void setFigurelabel(std::string value) { figurelabel_ = std::move(value); }
  std::string interestPerson() const { return interestPerson_.value_or(""); }
  void setInterestPerson(std::string value) { interestPerson_ = std::move(value); }
  std::string figureID() const { return figureID_.value_or(""); }
  void setFigureID(std::string value) { figureID_ = std::move(value); }

 private:
  friend ReplyModel<UserModel>;
  static const reply::Fields<UserModel>& replyFields();
  static std::shared_ptr<UserModel> restored();
  static void storePayoutAccount(const UserModel& model);

  ReplyText userID_;
  ReplyText msg_;
  ReplyText telephone_;
  ReplyText tags_;
  ReplyText nicename_;
  ReplyText headimgpath_;
  ReplyText signature_;
  ReplyText occupation_;
  ReplyText birthday_;
  ReplyText alipayAccont_;
  ReplyText headValue_;
  ReplyText vipEndTime_;
  double amount_ = 0;
  double userMoney_ = 0;
  double result_ = 0;
  double sex_ = 0;
  double level_ = 0;
  double chatCoin_ = 0;
  double vipLevel_ = 0;
  double experieValue_ = 0;
  double harass_ = 0;
  double charmLevel_ = 0;
  double moneyIntegral_ = 0;
  double isAuthened_ = 0;
  double hideWatchman_ = 0;
  double sayHi_ = 0;
  ReplyText voiceUrl_;
  double voiceDuration_ = 0;
  ReplyText voiceValue_;
  ReplyText figurelabel_;
  ReplyText interestPerson_;
  ReplyText figureID_;
};
