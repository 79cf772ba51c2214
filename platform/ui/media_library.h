#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/object.h"
#include "platform/ui/image.h"

namespace ui {

// A photo of the device's photo library, kept as a picture file.
class Asset : public foundation::Object {
  FOUNDATION_CLASS(Asset)

 public:
  explicit Asset(std::string path = {}) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  // The picture as the library shows it full screen, upright; null when the file is missing or
  // does not decode.
  std::shared_ptr<Image> fullScreenImage() const;

 private:
  std::string path_;
};

// What the device offers to pick pictures from: the camera and the photo library. On this
// platform both are fed from files: the library holds the files it is given, and the camera
// takes the next file queued for it. Both are there unless a test says otherwise. Thread-safe.
class MediaLibrary {
 public:
  static std::shared_ptr<MediaLibrary> shared();

  bool isCameraAvailable() const;
  bool isPhotoLibraryAvailable() const;
  std::vector<std::shared_ptr<Asset>> photos() const;
  // The camera's next photo as taken (its pixels and the orientation the camera gave them);
  // null when nothing is queued or the file does not decode.
  std::shared_ptr<Image> takePhoto();
  // UIImageWriteToSavedPhotosAlbum: keeps the picture in the library; `done` hears, later on the
  // main loop, whether it was saved.
  void savePhoto(std::shared_ptr<Image> image, std::function<void(bool saved)> done);
  std::vector<std::shared_ptr<Image>> savedPhotos() const;

  // ---- Test side ----
  void setCameraAvailable(bool available);
  void setPhotoLibraryAvailable(bool available);
  // Saving fails while the user has not allowed it.
  void setSavingAllowed(bool allowed);
  void setPhotoFiles(const std::vector<std::string>& paths);
  void queueCameraPhoto(std::string path, ImageOrientation orientation = ImageOrientation::Up);

 private:
  struct Shot {
    std::string path;
    ImageOrientation orientation;
  };
  mutable std::mutex mutex_;
  bool camera_ = true;
  bool library_ = true;
  std::vector<std::shared_ptr<Asset>> photos_;
  std::deque<Shot> shots_;
  std::vector<std::shared_ptr<Image>> saved_;
  bool savingAllowed_ = true;
};

}  // namespace ui
