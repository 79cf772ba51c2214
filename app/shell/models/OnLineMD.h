#pragma once

#include <cstdint>
#include <string>

#include "app/shell/net/ReplyModel.h"

// The launch popup's settings, read from the remote configuration value "VelqoChat": whether
// it is on, its picture and link, what a tap opens ("vctype" 1 the VIP page, 2 the earn-coins
// page, else the link), whether it needs a logged-in user and how many days lie between two
// showings. Archives and copies carry the link, the switch and the picture only.
class OnLineMD : public ReplyModel<OnLineMD> {
  FOUNDATION_CLASS(OnLineMD)

 public:
  std::string tourl() const { return tourl_.value_or(""); }
  void setTourl(std::string value) { tourl_ = std::move(value); }
  double isopen() const { return isopen_; }
  void setIsopen(double value) { isopen_ = value; }
  std::string imgUrl() const { return imgUrl_.value_or(""); }
  void setImgUrl(std::string value) { imgUrl_ = std::move(value); }
  double isNeedLogin() const { return isNeedLogin_; }
  void setIsNeedLogin(double value) { isNeedLogin_ = value; }
  std::string closeVersion() const { return closeVersion_.value_or(""); }
  void setCloseVersion(std::string value) { closeVersion_ = std::move(value); }
  std::int64_t day() const { return day_; }
  void setDay(std::int64_t value) { day_ = value; }
  std::int64_t vcType() const { return vcType_; }
  void setVcType(std::int64_t value) { vcType_ = value; }

 private:
  friend ReplyModel<OnLineMD>;
  static const reply::Fields<OnLineMD>& replyFields();

  ReplyText tourl_;
  double isopen_ = 0;
  ReplyText imgUrl_;
  double isNeedLogin_ = 0;
  ReplyText closeVersion_;
  std::int64_t day_ = 0;
  std::int64_t vcType_ = 0;
};
