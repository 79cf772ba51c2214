/*
 * Keeps albums as lists of stored paths and uploaded images as bytes, and answers the upload,
 * album and save requests from them. An upload only records the image and hands back a path; the
 * photo joins an album when a later save lists that path. Saves go to the user id given at
 * install, while reads take the id from the request. One mutex guards the albums and the uploads.
 */
#include "demo/appserver/account/AlbumHandlers.h"

#include <utility>

#include "platform/foundation/format.h"
#include "platform/foundation/text.h"
#include "platform/ui/image_codec.h"

namespace demo {

namespace {

constexpr const char* kPhotoHost = "http://127.0.0.1:1/";

}  // namespace

std::shared_ptr<AlbumHandlers> AlbumHandlers::install(LoopbackAppServer& server, std::string ownUserId) {
  auto handlers = std::make_shared<AlbumHandlers>();
  // Set before any route is registered and later read without the mutex, so it must not change
  // once requests can arrive.
  handlers->ownUserId_ = std::move(ownUserId);
  on(handlers, server, kUploadPath, &AlbumHandlers::answerUpload);
  on(handlers, server, kAlbumPath, &AlbumHandlers::answerAlbum);
  on(handlers, server, kSaveAlbumPath, &AlbumHandlers::answerSave);
  return handlers;
}

void AlbumHandlers::on(const std::shared_ptr<AlbumHandlers>& handlers, LoopbackAppServer& server, const char* path,
                       Answer answer) {
  server.on(path, [handlers, path, answer](const ServerRequest& request) {
    // A scripted request returns before the handler, so a scripted upload stores no image and does
    // not advance the numbering.
    if (auto scripted = handlers->script_.take(path)) return *scripted;
    return ((*handlers).*answer)(request);
  });
}

void AlbumHandlers::setAlbum(const std::string& userId, std::vector<std::string> paths) {
  std::lock_guard lock(mutex_);
  albums_[userId] = std::move(paths);
}

std::vector<std::string> AlbumHandlers::album(const std::string& userId) const {
  std::lock_guard lock(mutex_);
  auto found = albums_.find(userId);
  return found == albums_.end() ? std::vector<std::string>{} : found->second;
}

std::vector<std::string> AlbumHandlers::uploadedTypes() const {
  std::lock_guard lock(mutex_);
  return uploadedTypes_;
}

std::vector<std::string> AlbumHandlers::uploadedImages() const {
  std::lock_guard lock(mutex_);
  return uploadedImages_;
}

foundation::Value AlbumHandlers::photoRecord(const std::string& path, int sort) {
  // For "album/1.jpg" the addresses end in "list/album/1.jpg" and "detail/album/1.jpg", while
  // "image_value" keeps the path without the host.
  return {{"image_value", path},
          {"image_list_path", std::string(kPhotoHost) + "list/" + path},
          {"image_detail_path", std::string(kPhotoHost) + "detail/" + path},
          {"sort", sort}};
}

ServerReply AlbumHandlers::answerUpload(const ServerRequest& request) {
  const net::FilePart* file = request.file("file");
  // The type is judged from the bytes. The null test must come first, since sniff() is given the
  // part's data.
  if (!file || ui::ImageCodec::sniff(file->data) != ui::ImageType::Jpeg) {
    return ServerReply::json({{"result", 0}, {"msg", kNotAnImageText}});
  }
  std::string path;
  {
    std::lock_guard lock(mutex_);
    // Both lists grow under the same lock, so equal indexes belong to the same upload. The count
    // is read after the push, which makes the first path "album/1.jpg".
    uploadedTypes_.push_back(request.param("image_type"));
    uploadedImages_.push_back(file->data);
    path = foundation::format("album/%d.jpg", static_cast<int>(uploadedTypes_.size()));
  }
  return ServerReply::json(
      {{"result", 1}, {"msg", "成功"}, {"img_path", path}, {"img_visit_path", std::string(kPhotoHost) + path}});
}

ServerReply AlbumHandlers::answerAlbum(const ServerRequest& request) {
  foundation::Value images = foundation::Value::array();
  int sort = 0;
  // The loop runs over the copy album() returns, so the lock is not held while records are built.
  // An unknown user gives an empty array.
  for (const auto& path : album(request.param("user_id"))) images.push_back(photoRecord(path, ++sort));
  return ServerReply::json({{"result", 1}, {"msg", "成功"}, {"images", images}});
}

ServerReply AlbumHandlers::answerSave(const ServerRequest& request) {
  std::vector<std::string> paths;
  for (const auto& part : foundation::text::split(request.param("images"), "|")) {
    // Empty parts are dropped: "a||b" saves a and b, and an empty "images" leaves the album empty.
    if (!part.empty()) paths.push_back(part);
  }
  // setAlbum() locks the mutex itself, so it must not be held here.
  setAlbum(ownUserId_, std::move(paths));
  return ServerReply::json({{"result", 1}, {"msg", "成功"}});
}

}  // namespace demo
