#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/account/FigureTypes.h"
#include "app/shell/ReplyModel.h"

// The personality types of one sex in the "/velqo/usertypelist" reply.
class FigureItems : public ReplyModel<FigureItems> {
  FOUNDATION_CLASS(FigureItems)

 public:
  double sex() const { return sex_; }
  void setSex(double value) { sex_ = value; }
  const std::vector<std::shared_ptr<FigureTypes>>& types() const { return types_; }
  void setTypes(std::vector<std::shared_ptr<FigureTypes>> types) { types_ = std::move(types); }

 private:
  friend ReplyModel<FigureItems>;
  static const reply::Fields<FigureItems>& replyFields();

  double sex_ = 0;
  std::vector<std::shared_ptr<FigureTypes>> types_;
};
