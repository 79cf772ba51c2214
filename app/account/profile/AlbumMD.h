#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/models/AlbumImages.h"
#include "app/shell/net/ReplyModel.h"

// The "velqo/imagealbum" reply: a user's album photos in reply order, the result (1 success)
// and the server's message.
class AlbumMD : public ReplyModel<AlbumMD> {
  FOUNDATION_CLASS(AlbumMD)

 public:
  const std::vector<std::shared_ptr<AlbumImages>>& images() const { return images_; }
  void setImages(std::vector<std::shared_ptr<AlbumImages>> images) { images_ = std::move(images); }
  double result() const { return result_; }
  void setResult(double value) { result_ = value; }
  std::string msg() const { return msg_.value_or(""); }
  void setMsg(std::string value) { msg_ = std::move(value); }

 private:
  friend ReplyModel<AlbumMD>;
  static const reply::Fields<AlbumMD>& replyFields();

  std::vector<std::shared_ptr<AlbumImages>> images_;
  double result_ = 0;
  ReplyText msg_;
};
