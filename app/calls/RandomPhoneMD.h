#pragma once

#include <memory>
#include <string>

#include "app/shell/net/ReplyModel.h"

// The partner named by a random match ("other_people").
class RandomPhoneOtherPeople : public ReplyModel<RandomPhoneOtherPeople> {
  FOUNDATION_CLASS(RandomPhoneOtherPeople)

 public:
  // The partner's user id, which is also the partner's communication account.
  std::string userId() const { return userId_.value_or(""); }
  void setUserId(std::string value) { userId_ = std::move(value); }
  // 1: this side dials.
  double location() const { return location_; }
  void setLocation(double value) { location_ = value; }
  std::string nickName() const { return nickName_.value_or(""); }
  std::string headImage() const { return headImage_.value_or(""); }
  double distance() const { return distance_; }
  bool isFans() const { return isFans_; }
  double sex() const { return sex_; }
  std::string tags() const { return tags_.value_or(""); }

 private:
  friend ReplyModel<RandomPhoneOtherPeople>;
  static const reply::Fields<RandomPhoneOtherPeople>& replyFields();

  ReplyText userId_;
  double location_ = 0;
  ReplyText nickName_;
  ReplyText headImage_;
  double distance_ = 0;
  bool isFans_ = false;
  double sex_ = 0;
  ReplyText tags_;
};

// The answer of a random match request.
class RandomPhoneMD : public ReplyModel<RandomPhoneMD> {
  FOUNDATION_CLASS(RandomPhoneMD)

 public:
  // 1: a match answer.
  double result() const { return result_; }
  // The partner, when one is named.
  const std::shared_ptr<RandomPhoneOtherPeople>& otherPeople() const { return otherPeople_; }
  // Users queued ahead of this one; above 0 means wait.
  double queueLength() const { return queueLength_; }
  // This side dials.
  bool fromMe() const { return fromMe_; }
  std::string msg() const { return msg_.value_or(""); }

 private:
  friend ReplyModel<RandomPhoneMD>;
  static const reply::Fields<RandomPhoneMD>& replyFields();

  double result_ = 0;
  std::shared_ptr<RandomPhoneOtherPeople> otherPeople_;
  double queueLength_ = 0;
  bool fromMe_ = false;
  ReplyText msg_;
};
