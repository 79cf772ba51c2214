#pragma once

#include <string>

#include "app/shell/net/ReplyModel.h"

// The "uploadimage/" reply: the result (1 stored), the server's message, the stored path that
// screens send back to the server, and the address to see it at (kept, read by no screen).
class ImgModel : public ReplyModel<ImgModel> {
  FOUNDATION_CLASS(ImgModel)

 public:
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }
  std::string imgPath() const { return imgPath_.value_or(""); }
  void setImgPath(std::string value) { imgPath_ = std::move(value); }
  std::string imgVisitPath() const { return imgVisitPath_.value_or(""); }
  void setImgVisitPath(std::string value) { imgVisitPath_ = std::move(value); }

 private:
  friend ReplyModel<ImgModel>;
  static const reply::Fields<ImgModel>& replyFields();

  double result_ = 0;
  ReplyText msg_;
  ReplyText imgPath_;
  ReplyText imgVisitPath_;
};
