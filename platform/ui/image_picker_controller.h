#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/view_controller.h"

namespace ui {

class ImagePickerController;

enum class ImagePickerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

// The media types a picker hands back.
inline constexpr const char* kMediaTypeImage = "public.image";
inline constexpr const char* kMediaTypeMovie = "public.movie";

// What the picker hands back: the media type, and for a photo the picture as taken.
struct PickedMedia {
  std::string mediaType;
  std::shared_ptr<Image> originalImage;
  std::string mediaURL;
};

class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  virtual void didFinishPickingMedia(ImagePickerController&, const PickedMedia&) {}
  virtual void didCancel(ImagePickerController&) {}
};

// The system's one-picture picker: a photo from the camera, or one from the library. It is
// presented; the delegate dismisses it. The camera takes what MediaLibrary has queued.
// Main thread only.
class ImagePickerController : public ViewController {
  FOUNDATION_CLASS(ImagePickerController)

 public:
  // The camera or the library, as MediaLibrary says.
  static bool isSourceTypeAvailable(ImagePickerSourceType type);

  ImagePickerSourceType sourceType() const { return sourceType_; }
  void setSourceType(ImagePickerSourceType type) { sourceType_ = type; }
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
  void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  // What may be picked (kMediaTypeImage, kMediaTypeMovie); still images unless told.
  const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
  void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
  // The longest movie the camera records, in seconds.
  double videoMaximumDuration() const { return videoMaximumDuration_; }
  void setVideoMaximumDuration(double seconds) { videoMaximumDuration_ = seconds; }

  // ---- Test side ----
  // The user takes the camera's next queued photo and keeps it; false when there is none.
  bool takePicture();
  // The user hands back something else (a movie, say).
  void finishPicking(const PickedMedia& media);
  void cancel();

 private:
  ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
  bool allowsEditing_ = false;
  std::vector<std::string> mediaTypes_{kMediaTypeImage};
  double videoMaximumDuration_ = 600;
  std::weak_ptr<ImagePickerControllerDelegate> delegate_;
};

}  // namespace ui
