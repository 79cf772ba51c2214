#include "platform/ui/image_picker_controller.h"

#include "platform/ui/media_library.h"

namespace ui {

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
  const auto library = MediaLibrary::shared();
  return type == ImagePickerSourceType::Camera ? library->isCameraAvailable() : library->isPhotoLibraryAvailable();
}

bool ImagePickerController::takePicture() {
  auto photo = MediaLibrary::shared()->takePhoto();
  if (!photo) return false;
  finishPicking({kMediaTypeImage, std::move(photo), {}});
  return true;
}

void ImagePickerController::finishPicking(const PickedMedia& media) {
  auto keepAlive = self<ImagePickerController>();
  if (auto delegate = delegate_.lock()) delegate->didFinishPickingMedia(*this, media);
}

void ImagePickerController::cancel() {
  auto keepAlive = self<ImagePickerController>();
  if (auto delegate = delegate_.lock()) delegate->didCancel(*this);
}

}  // namespace ui
