/*
 * Holds the type-list reply as a tree: FigureMD owns a list of FigureItems, and each of those owns
 * a list of FigureTypes. The lists hold shared pointers, so a copied list still points at the same
 * elements.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/models/FigureTypes.h"
#include "app/shell/net/ReplyModel.h"

// The character types of one sex in the "/velqo/usertypelist" reply.
class FigureItems : public ReplyModel<FigureItems> {
  FOUNDATION_CLASS(FigureItems)

 public:
  double sex() const { return sex_; }
  void setSex(double value) { sex_ = value; }
  // Gives a reference to the member itself, so setTypes changes what an earlier caller sees
  // through it.
  const std::vector<std::shared_ptr<FigureTypes>>& types() const { return types_; }
  void setTypes(std::vector<std::shared_ptr<FigureTypes>> types) { types_ = std::move(types); }

 private:
  friend ReplyModel<FigureItems>;
  static const reply::Fields<FigureItems>& replyFields();

  double sex_ = 0;
  std::vector<std::shared_ptr<FigureTypes>> types_;
};

// The "/velqo/usertypelist" reply: one group of types per sex, the result (1 success) and the
// server's message.
class FigureMD : public ReplyModel<FigureMD> {
  FOUNDATION_CLASS(FigureMD)

 public:
  const std::vector<std::shared_ptr<FigureItems>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<FigureItems>> items) { items_ = std::move(items); }
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  // An absent message reads as "", so callers cannot tell it from an empty one.
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }

 private:
  // Lets the base class reach the private field table.
  friend ReplyModel<FigureMD>;
  static const reply::Fields<FigureMD>& replyFields();

  std::vector<std::shared_ptr<FigureItems>> items_;
  double result_ = 0;
  ReplyText msg_;
};
