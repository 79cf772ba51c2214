#pragma once

#include <string>

#include "app/shell/net/ReplyModel.h"

// The answer of "/velqo/housesigninfo": the sign-ins of the day and the level state of a house.
class HouseSign : public ReplyModel<HouseSign> {
  FOUNDATION_CLASS(HouseSign)

 public:
  double creatorSignCount() const { return creatorSignCount_; }
  void setCreatorSignCount(double value) { creatorSignCount_ = value; }
  std::string partnerNickName() const { return partnerNickName_.value_or(""); }
  void setPartnerNickName(std::string value) { partnerNickName_ = std::move(value); }
  std::string partnerHeadImage() const { return partnerHeadImage_.value_or(""); }
  void setPartnerHeadImage(std::string value) { partnerHeadImage_ = std::move(value); }
  std::string partnerId() const { return partnerId_.value_or(""); }
  void setPartnerId(std::string value) { partnerId_ = std::move(value); }
  double partnerSignCount() const { return partnerSignCount_; }
  void setPartnerSignCount(double value) { partnerSignCount_ = value; }
  // Experience gathered in the current level.
  double levelExp() const { return levelExp_; }
  void setLevelExp(double value) { levelExp_ = value; }
  double level() const { return level_; }
  void setLevel(double value) { level_ = value; }
  std::string creatorId() const { return creatorId_.value_or(""); }
  void setCreatorId(std::string value) { creatorId_ = std::move(value); }
  std::string creatorNickName() const { return creatorNickName_.value_or(""); }
  void setCreatorNickName(std::string value) { creatorNickName_ = std::move(value); }
  std::string creatorHeadImage() const { return creatorHeadImage_.value_or(""); }
  void setCreatorHeadImage(std::string value) { creatorHeadImage_ = std::move(value); }
  // The coins the next level costs.
  double levelUpCoinCount() const { return levelUpCoinCount_; }
  void setLevelUpCoinCount(double value) { levelUpCoinCount_ = value; }
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }
  // The experience the current level needs; 1 when the server sent none above 0, so that the
  // share gathered never divides by 0.
  double maxLevel() const { return maxLevel_ > 0 ? maxLevel_ : 1; }
  void setMaxLevel(double value) { maxLevel_ = value; }
  // The house shown; set by the sign-in panel, never by the answer.
  const std::string& houseID() const { return houseID_; }
  void setHouseID(std::string value) { houseID_ = std::move(value); }

 private:
  friend ReplyModel<HouseSign>;
  static const reply::Fields<HouseSign>& replyFields();

  double creatorSignCount_ = 0;
  ReplyText partnerNickName_;
  ReplyText partnerHeadImage_;
  ReplyText partnerId_;
  double partnerSignCount_ = 0;
  double levelExp_ = 0;
  double level_ = 0;
  ReplyText creatorId_;
  ReplyText creatorNickName_;
  ReplyText creatorHeadImage_;
  double levelUpCoinCount_ = 0;
  double result_ = 0;
  ReplyText msg_;
  double maxLevel_ = 0;
  std::string houseID_;
};
