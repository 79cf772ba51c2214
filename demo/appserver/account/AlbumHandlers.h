#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/shell/net/AppServerApi.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "demo/appserver/ScriptedReplies.h"
#include "demo/appserver/ServerExchange.h"
#include "platform/foundation/value.h"

namespace demo {

// The application server's side of the photo albums and the image upload:
// - "uploadimage/" stores the JPEG of the part "file" and answers its stored path
//   ("img_path" "album/<n>.jpg", n counting from 1) and its address; anything but a JPEG gets
//   result 0 and kNotAnImageText;
// - "velqo/imagealbum" answers the album of "user_id" ({"image_value", "image_list_path",
//   "image_detail_path", "sort"} per photo);
// - "/velqo/saveimagealbum" makes the own user's album the "|"-separated stored paths of
//   "images".
// Tests script or hold the next request of a path like the other handlers. Thread-safe.
class AlbumHandlers {
 public:
  static constexpr const char* kUploadPath = "uploadimage/";
  static constexpr const char* kAlbumPath = ::kAlbumPath;
  static constexpr const char* kSaveAlbumPath = "/velqo/saveimagealbum";
  static constexpr const char* kNotAnImageText = "图片格式错误";

  static std::shared_ptr<AlbumHandlers> install(LoopbackAppServer& server, std::string ownUserId);

  // The album of that user as the stored paths of its photos, in order.
  void setAlbum(const std::string& userId, std::vector<std::string> paths);
  std::vector<std::string> album(const std::string& userId) const;
  // The photo record the album answers for a stored path.
  static foundation::Value photoRecord(const std::string& path, int sort);
  // How many images were stored, and the "image_type" of each, in arrival order.
  std::vector<std::string> uploadedTypes() const;
  // The JPEG bytes of each stored image, in arrival order.
  std::vector<std::string> uploadedImages() const;

  void scriptNext(const std::string& path, ServerReply reply) { script_.scriptNext(path, std::move(reply)); }
  std::shared_ptr<HeldRequest> holdNext(const std::string& path) { return script_.holdNext(path); }

 private:
  using Answer = ServerReply (AlbumHandlers::*)(const ServerRequest&);
  static void on(const std::shared_ptr<AlbumHandlers>& handlers, LoopbackAppServer& server, const char* path,
                 Answer answer);

  ServerReply answerUpload(const ServerRequest& request);
  ServerReply answerAlbum(const ServerRequest& request);
  ServerReply answerSave(const ServerRequest& request);

  std::string ownUserId_;
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<std::string>> albums_;
  std::vector<std::string> uploadedTypes_;
  std::vector<std::string> uploadedImages_;
  ScriptedReplies script_;
};

}  // namespace demo
