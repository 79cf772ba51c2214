#pragma once

#include <string>

#include "app/shell/net/ReplyModel.h"

// One furniture category of a house, as the house detail lists them.
class FurnitureCategory : public ReplyModel<FurnitureCategory> {
  FOUNDATION_CLASS(FurnitureCategory)

 public:
  std::string categoryName() const { return categoryName_.value_or(""); }
  void setCategoryName(std::string value) { categoryName_ = std::move(value); }
  std::string categoryId() const { return categoryId_.value_or(""); }
  void setCategoryId(std::string value) { categoryId_ = std::move(value); }
  double sort() const { return sort_; }
  void setSort(double value) { sort_ = value; }
  std::string imagePath() const { return imagePath_.value_or(""); }
  void setImagePath(std::string value) { imagePath_ = std::move(value); }
  // The house whose category this is; set by the screen that opens it, never by the answer.
  const std::string& houseID() const { return houseID_; }
  void setHouseID(std::string value) { houseID_ = std::move(value); }

 private:
  friend ReplyModel<FurnitureCategory>;
  static const reply::Fields<FurnitureCategory>& replyFields();

  ReplyText categoryName_;
  ReplyText categoryId_;
  double sort_ = 0;
  ReplyText imagePath_;
  std::string houseID_;
};
