/*
 * Holds one furniture entry as plain values: numbers are doubles that start at 0, and texts read
 * as an empty string while unset. Other code goes through the getters and setters, while the
 * private field table gives ReplyModel the same members by key.
 */
#pragma once

#include <string>

#include "app/shell/net/ReplyModel.h"

// One piece of furniture of a house or of the shop.
class FurnitureItems : public ReplyModel<FurnitureItems> {
  FOUNDATION_CLASS(FurnitureItems)

 public:
  double coinPrice() const { return coinPrice_; }
  void setCoinPrice(double value) { coinPrice_ = value; }
  double sort() const { return sort_; }
  void setSort(double value) { sort_ = value; }
  // Not 0 while the piece is free.
  double isTempFree() const { return isTempFree_; }
  void setIsTempFree(double value) { isTempFree_ = value; }
  std::string imagePath() const { return imagePath_.value_or(""); }
  void setImagePath(std::string value) { imagePath_ = std::move(value); }
  std::string furnitureId() const { return furnitureId_.value_or(""); }
  void setFurnitureId(std::string value) { furnitureId_ = std::move(value); }
  double heartPrice() const { return heartPrice_; }
  void setHeartPrice(double value) { heartPrice_ = value; }
  std::string name() const { return name_.value_or(""); }
  void setName(std::string value) { name_ = std::move(value); }

 private:
  // Needed because the field table below is private and the base class has to reach it.
  friend ReplyModel<FurnitureItems>;
  static const reply::Fields<FurnitureItems>& replyFields();

  double coinPrice_ = 0;
  double sort_ = 0;
  double isTempFree_ = 0;
  // Can be unset as well as empty; the getter returns "" for both.
  ReplyText imagePath_;
  ReplyText furnitureId_;
  double heartPrice_ = 0;
  ReplyText name_;
};
