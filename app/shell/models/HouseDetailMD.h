/*
 * Holds one house with its creator, its partner and its furniture categories. A reply fills the
 * members through the private field table, and screens read them through getters that turn absent
 * texts into "" or, for the house name, into a default. The id of the house is the exception: it
 * comes from the caller through a setter, so it has to be set separately from the reply.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/models/FurnitureCategory.h"
#include "app/shell/net/ReplyModel.h"

// The answer of "/velqo/housedetail": one house, its members and its furniture categories.
class HouseDetailMD : public ReplyModel<HouseDetailMD> {
  FOUNDATION_CLASS(HouseDetailMD)

 public:
  static constexpr const char* kDefaultHouseName = "爱情公寓";

  // The reference points into this object: it must not outlive the model, and setCategoryList
  // changes what it shows.
  const std::vector<std::shared_ptr<FurnitureCategory>>& categoryList() const { return categoryList_; }
  void setCategoryList(std::vector<std::shared_ptr<FurnitureCategory>> list) { categoryList_ = std::move(list); }
  std::string partnerHeadImage() const { return partnerHeadImage_.value_or(""); }
  void setPartnerHeadImage(std::string value) { partnerHeadImage_ = std::move(value); }
  // "" when the reply named no partner id.
  std::string partnerId() const { return partnerId_.value_or(""); }
  void setPartnerId(std::string value) { partnerId_ = std::move(value); }
  double partnerContributeValue() const { return partnerContributeValue_; }
  void setPartnerContributeValue(double value) { partnerContributeValue_ = value; }
  double houseKind() const { return houseKind_; }
  void setHouseKind(double value) { houseKind_ = value; }
  double houseLevel() const { return houseLevel_; }
  void setHouseLevel(double value) { houseLevel_ = value; }
  std::string creatorId() const { return creatorId_.value_or(""); }
  void setCreatorId(std::string value) { creatorId_ = std::move(value); }
  // kDefaultHouseName while the house has no name.
  std::string houseName() const { return reply::textOr(houseName_, kDefaultHouseName); }
  // Storing "" brings the default name back, since houseName() treats an empty name like an absent
  // one.
  void setHouseName(std::string value) { houseName_ = std::move(value); }
  std::string creatorHeadImage() const { return creatorHeadImage_.value_or(""); }
  void setCreatorHeadImage(std::string value) { creatorHeadImage_ = std::move(value); }
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }
  double creatorContributeValue() const { return creatorContributeValue_; }
  void setCreatorContributeValue(double value) { creatorContributeValue_ = value; }
  // The house that was asked for; set by the detail screen, never by the answer.
  const std::string& houseID() const { return houseID_; }
  void setHouseID(std::string value) { houseID_ = std::move(value); }
  std::string creatorName() const { return creatorName_.value_or(""); }
  void setCreatorName(std::string value) { creatorName_ = std::move(value); }
  std::string partnerName() const { return partnerName_.value_or(""); }
  void setPartnerName(std::string value) { partnerName_ = std::move(value); }
  double isAgree() const { return isAgree_; }
  void setIsAgree(double value) { isAgree_ = value; }

 private:
  // Lets the base reach the private field table.
  friend ReplyModel<HouseDetailMD>;
  static const reply::Fields<HouseDetailMD>& replyFields();

  // Copying this vector copies pointers, so both lists then share the same category objects.
  std::vector<std::shared_ptr<FurnitureCategory>> categoryList_;
  ReplyText partnerHeadImage_;
  ReplyText partnerId_;
  double partnerContributeValue_ = 0;
  double houseKind_ = 0;
  double houseLevel_ = 0;
  ReplyText creatorId_;
  // Stays absent or empty as received; the default is put in on reading, not stored here.
  ReplyText houseName_;
  ReplyText creatorHeadImage_;
  double result_ = 0;
  ReplyText msg_;
  double creatorContributeValue_ = 0;
  // A plain string rather than a ReplyText, because no reply key writes it.
  std::string houseID_;
  ReplyText creatorName_;
  ReplyText partnerName_;
  double isAgree_ = 0;
};
