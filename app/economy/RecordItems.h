#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/net/ReplyModel.h"

// The records that the record row shows besides coin records: points records, experience
// records and VIP periods. Their lists and screens come with the points and VIP screens.

// One points record: what for, when, and the change in points.
class IntergalItems : public ReplyModel<IntergalItems> {
  FOUNDATION_CLASS(IntergalItems)

 public:
  std::string title() const { return title_.value_or(""); }
  void setTitle(std::string value) { title_ = std::move(value); }
  std::string time() const { return time_.value_or(""); }
  void setTime(std::string value) { time_ = std::move(value); }
  double coinCount() const { return coinCount_; }
  void setCoinCount(double value) { coinCount_ = value; }

 private:
  friend ReplyModel<IntergalItems>;
  static const reply::Fields<IntergalItems>& replyFields();

  ReplyText title_;
  ReplyText time_;
  double coinCount_ = 0;
};

// One experience record.
class ExperienceItems : public ReplyModel<ExperienceItems> {
  FOUNDATION_CLASS(ExperienceItems)

 public:
  std::string title() const { return title_.value_or(""); }
  void setTitle(std::string value) { title_ = std::move(value); }
  std::string time() const { return time_.value_or(""); }
  void setTime(std::string value) { time_ = std::move(value); }
  double experieValue() const { return experieValue_; }
  void setExperieValue(double value) { experieValue_ = value; }

 private:
  friend ReplyModel<ExperienceItems>;
  static const reply::Fields<ExperienceItems>& replyFields();

  ReplyText title_;
  ReplyText time_;
  double experieValue_ = 0;
};

// One VIP period: 0 not yet in use, 1 in use, 2 expired.
class PurchaseRecordItems : public ReplyModel<PurchaseRecordItems> {
  FOUNDATION_CLASS(PurchaseRecordItems)

 public:
  std::string purchaseTime() const { return purchaseTime_.value_or(""); }
  void setPurchaseTime(std::string value) { purchaseTime_ = std::move(value); }
  std::string title() const { return title_.value_or(""); }
  void setTitle(std::string value) { title_ = std::move(value); }
  double state() const { return state_; }
  void setState(double value) { state_ = value; }
  std::string startTime() const { return startTime_.value_or(""); }
  void setStartTime(std::string value) { startTime_ = std::move(value); }
  std::string endTime() const { return endTime_.value_or(""); }
  void setEndTime(std::string value) { endTime_ = std::move(value); }

 private:
  friend ReplyModel<PurchaseRecordItems>;
  static const reply::Fields<PurchaseRecordItems>& replyFields();

  ReplyText purchaseTime_;
  ReplyText title_;
  double state_ = 0;
  ReplyText startTime_;
  ReplyText endTime_;
};

// The answer of "/velqo/moneycoinlist": one page of the user's points records.
class IntergalMD : public ReplyModel<IntergalMD> {
  FOUNDATION_CLASS(IntergalMD)

 public:
  const std::vector<std::shared_ptr<IntergalItems>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<IntergalItems>> items) { items_ = std::move(items); }
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }

 private:
  friend ReplyModel<IntergalMD>;
  static const reply::Fields<IntergalMD>& replyFields();

  std::vector<std::shared_ptr<IntergalItems>> items_;
  double result_ = 0;
  ReplyText msg_;
};

// An experience record answer: the experience value (never below 1), the records and the
// accelerating hint ("" when the server sends none or "null").
class ExperienceMD : public ReplyModel<ExperienceMD> {
  FOUNDATION_CLASS(ExperienceMD)

 public:
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  double experieValue() const { return experieValue_ < 1 ? 1 : experieValue_; }
  void setExperieValue(double value) { experieValue_ = value; }
  const std::vector<std::shared_ptr<ExperienceItems>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<ExperienceItems>> items) { items_ = std::move(items); }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }
  std::string accelerate() const;
  void setAccelerate(std::string value) { accelerate_ = std::move(value); }

 private:
  friend ReplyModel<ExperienceMD>;
  static const reply::Fields<ExperienceMD>& replyFields();

  double result_ = 0;
  double experieValue_ = 0;
  std::vector<std::shared_ptr<ExperienceItems>> items_;
  ReplyText msg_;
  ReplyText accelerate_;
};

// The answer of "/velqo/myvippurchaselist": every VIP period of the user, in the server's order.
class PurchaseRecordMD : public ReplyModel<PurchaseRecordMD> {
  FOUNDATION_CLASS(PurchaseRecordMD)

 public:
  const std::vector<std::shared_ptr<PurchaseRecordItems>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<PurchaseRecordItems>> items) { items_ = std::move(items); }
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }

 private:
  friend ReplyModel<PurchaseRecordMD>;
  static const reply::Fields<PurchaseRecordMD>& replyFields();

  std::vector<std::shared_ptr<PurchaseRecordItems>> items_;
  double result_ = 0;
  ReplyText msg_;
};
