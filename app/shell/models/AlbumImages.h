#pragma once

#include <string>

#include "app/shell/net/ReplyModel.h"

// One photo of a user's album in the "velqo/imagealbum" reply: the full-size address the strip
// and the pager show, the list-size address the album editor shows, the value the server keeps
// for it (sent back when the album is saved) and its order number.
class AlbumImages : public ReplyModel<AlbumImages> {
  FOUNDATION_CLASS(AlbumImages)

 public:
  std::string imageDetailPath() const { return imageDetailPath_.value_or(""); }
  void setImageDetailPath(std::string value) { imageDetailPath_ = std::move(value); }
  std::string imageValue() const { return imageValue_.value_or(""); }
  void setImageValue(std::string value) { imageValue_ = std::move(value); }
  std::string imageListPath() const { return imageListPath_.value_or(""); }
  void setImageListPath(std::string value) { imageListPath_ = std::move(value); }
  double sort() const { return sort_; }
  void setSort(double value) { sort_ = value; }

 private:
  friend ReplyModel<AlbumImages>;
  static const reply::Fields<AlbumImages>& replyFields();

  ReplyText imageDetailPath_;
  ReplyText imageValue_;
  ReplyText imageListPath_;
  double sort_ = 0;
};
