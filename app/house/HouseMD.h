/*
 * Carries one house-list reply to the list screen, which checks result() first and only then takes
 * the price and the houses.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/house/HouseItems.h"
#include "app/shell/net/ReplyModel.h"

// The answer of "/velqo/myhouselist": the user's houses and the coin price of a new one.
class HouseMD : public ReplyModel<HouseMD> {
  FOUNDATION_CLASS(HouseMD)

 public:
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  // Hands out the model's own vector; the list screen copies the pointers from it, so the
  // HouseItems objects live on after the model is gone.
  const std::vector<std::shared_ptr<HouseItems>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<HouseItems>> items) { items_ = std::move(items); }
  double newHouseCoinCount() const { return newHouseCoinCount_; }
  void setNewHouseCoinCount(double value) { newHouseCoinCount_ = value; }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }

 private:
  friend ReplyModel<HouseMD>;
  static const reply::Fields<HouseMD>& replyFields();

  double result_ = 0;
  std::vector<std::shared_ptr<HouseItems>> items_;
  double newHouseCoinCount_ = 0;
  ReplyText msg_;
};
