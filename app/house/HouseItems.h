#pragma once

#include <string>

#include "app/shell/net/ReplyModel.h"

// One house of the user's house list. The house list also makes an empty one whose house id is
// kPlaceholderId: the extra row that offers a new house.
class HouseItems : public ReplyModel<HouseItems> {
  FOUNDATION_CLASS(HouseItems)

 public:
  static constexpr const char* kPlaceholderId = "-1";
  static constexpr double kLowestLevel = 1;
  static constexpr double kHighestLevel = 11;

  // Ids are texts whose integer value is 0 when the server sent none.
  std::string creatorId() const { return creatorId_.value_or(""); }
  void setCreatorId(std::string value) { creatorId_ = std::move(value); }
  std::string houseId() const { return houseId_.value_or(""); }
  void setHouseId(std::string value) { houseId_ = std::move(value); }
  std::string partnerId() const { return partnerId_.value_or(""); }
  void setPartnerId(std::string value) { partnerId_ = std::move(value); }
  // Within 1...11; a level read outside is kept at the bound it passed.
  double level() const;
  void setLevel(double value) { level_ = value; }
  double partnerContributeValue() const { return partnerContributeValue_; }
  void setPartnerContributeValue(double value) { partnerContributeValue_ = value; }
  std::string houseName() const { return houseName_.value_or(""); }
  void setHouseName(std::string value) { houseName_ = std::move(value); }
  // 1 modern, 2 Chinese, 3 European.
  double houseKind() const { return houseKind_; }
  void setHouseKind(double value) { houseKind_ = value; }
  double creatorContributeValue() const { return creatorContributeValue_; }
  void setCreatorContributeValue(double value) { creatorContributeValue_ = value; }
  std::string partnerName() const { return partnerName_.value_or(""); }
  void setPartnerName(std::string value) { partnerName_ = std::move(value); }
  std::string creatorName() const { return creatorName_.value_or(""); }
  void setCreatorName(std::string value) { creatorName_ = std::move(value); }
  std::string createHead() const { return createHead_.value_or(""); }
  void setCreateHead(std::string value) { createHead_ = std::move(value); }
  std::string partnerHead() const { return partnerHead_.value_or(""); }
  void setPartnerHead(std::string value) { partnerHead_ = std::move(value); }
  double houseAllValue() const { return houseAllValue_; }
  void setHouseAllValue(double value) { houseAllValue_ = value; }
  // 1 once the partner accepted the invitation.
  double isAgree() const { return isAgree_; }
  void setIsAgree(double value) { isAgree_ = value; }

  bool isPlaceholder() const { return houseId() == kPlaceholderId; }

 private:
  friend ReplyModel<HouseItems>;
  static const reply::Fields<HouseItems>& replyFields();

  ReplyText creatorId_;
  ReplyText houseId_;
  ReplyText partnerId_;
  mutable double level_ = 0;
  double partnerContributeValue_ = 0;
  ReplyText houseName_;
  double houseKind_ = 0;
  double creatorContributeValue_ = 0;
  ReplyText partnerName_;
  ReplyText creatorName_;
  ReplyText createHead_;
  ReplyText partnerHead_;
  double houseAllValue_ = 0;
  double isAgree_ = 0;
};
