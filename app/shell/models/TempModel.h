#pragma once

#include <string>

#include "app/shell/net/ReplyModel.h"

// A head image address and a user name in the app's model form (keys "headurl" and
// "username").
class TempModel : public ReplyModel<TempModel> {
  FOUNDATION_CLASS(TempModel)

 public:
  std::string headurl() const { return headurl_.value_or(""); }
  void setHeadurl(std::string value) { headurl_ = std::move(value); }
  std::string username() const { return username_.value_or(""); }
  void setUsername(std::string value) { username_ = std::move(value); }

 private:
  friend ReplyModel<TempModel>;
  static const reply::Fields<TempModel>& replyFields();

  ReplyText headurl_;
  ReplyText username_;
};
