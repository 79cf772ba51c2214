#include "platform/ui/media_library.h"

#include "platform/base/run_loop.h"
#include "platform/foundation/shared.h"

namespace ui {

std::shared_ptr<Image> Asset::fullScreenImage() const { return path_.empty() ? nullptr : Image::fromFile(path_); }

std::shared_ptr<MediaLibrary> MediaLibrary::shared() { return foundation::Shared<MediaLibrary>::instance(); }

bool MediaLibrary::isCameraAvailable() const {
  std::lock_guard lock(mutex_);
  return camera_;
}

bool MediaLibrary::isPhotoLibraryAvailable() const {
  std::lock_guard lock(mutex_);
  return library_;
}

std::vector<std::shared_ptr<Asset>> MediaLibrary::photos() const {
  std::lock_guard lock(mutex_);
  return photos_;
}

std::shared_ptr<Image> MediaLibrary::takePhoto() {
  Shot shot;
  {
    std::lock_guard lock(mutex_);
    if (shots_.empty()) return nullptr;
    shot = std::move(shots_.front());
    shots_.pop_front();
  }
  auto picture = Image::fromFile(shot.path);
  return picture ? picture->withOrientation(shot.orientation) : nullptr;
}

void MediaLibrary::setCameraAvailable(bool available) {
  std::lock_guard lock(mutex_);
  camera_ = available;
}

void MediaLibrary::setPhotoLibraryAvailable(bool available) {
  std::lock_guard lock(mutex_);
  library_ = available;
}

void MediaLibrary::setSavingAllowed(bool allowed) {
  std::lock_guard lock(mutex_);
  savingAllowed_ = allowed;
}

void MediaLibrary::savePhoto(std::shared_ptr<Image> image, std::function<void(bool saved)> done) {
  bool saved = false;
  {
    std::lock_guard lock(mutex_);
    saved = savingAllowed_ && image != nullptr;
    if (saved) saved_.push_back(std::move(image));
  }
  if (done) foundation::RunLoop::main().post([done = std::move(done), saved] { done(saved); });
}

std::vector<std::shared_ptr<Image>> MediaLibrary::savedPhotos() const {
  std::lock_guard lock(mutex_);
  return saved_;
}

void MediaLibrary::setPhotoFiles(const std::vector<std::string>& paths) {
  std::lock_guard lock(mutex_);
  photos_.clear();
  for (const auto& path : paths) photos_.push_back(foundation::make<Asset>(path));
}

void MediaLibrary::queueCameraPhoto(std::string path, ImageOrientation orientation) {
  std::lock_guard lock(mutex_);
  shots_.push_back({std::move(path), orientation});
}

}  // namespace ui
