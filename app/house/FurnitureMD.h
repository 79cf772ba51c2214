/*
 * Carries a furniture list answer: the pieces, a result number and a message. The pieces are
 * shared pointers, so one taken from items() can outlive the answer.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/house/FurnitureItems.h"
#include "app/shell/net/ReplyModel.h"

// The answer of "/velqo/myfurniturelist" and "/velqo/furniturelist".
class FurnitureMD : public ReplyModel<FurnitureMD> {
  FOUNDATION_CLASS(FurnitureMD)

 public:
  // The reference points into this object: copy the list if it must survive a later setItems().
  const std::vector<std::shared_ptr<FurnitureItems>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<FurnitureItems>> items) { items_ = std::move(items); }
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }

 private:
  friend ReplyModel<FurnitureMD>;
  static const reply::Fields<FurnitureMD>& replyFields();

  std::vector<std::shared_ptr<FurnitureItems>> items_;
  double result_ = 0;
  ReplyText msg_;
};
