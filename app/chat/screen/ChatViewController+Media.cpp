// The picture and camera buttons of the more panel and what the image picker hands back:
// photos written upright as 960-high JPEGs with a thumbnail, GIFs copied byte for byte,
// movies converted to MP4. Every file goes to the caches folder.

#include "app/chat/screen/ChatViewController.h"
#include "app/shell/categories/CommonTools.h"
#include "app/shell/categories/Image+fixOrientation.h"
#include "app/shell/models/UserModel.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/files.h"
#include "platform/foundation/format.h"
#include "platform/foundation/text.h"
#include "platform/media/camera.h"
#include "platform/media/movie_exporter.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"

namespace {

// Turns what the user shoots or picks into a file and then into a message. The picture and camera
// buttons clear the read-once flag and go through popTypeOfImagePicker, which checks membership,
// camera and permission before a picker appears; videoBtnTap builds its own movie picker. The
// answer arrives in didFinishPickingMedia, which sorts it into movie, GIF or still photo. On each
// of these paths the file is written first, and sendMediaMessage runs only if that worked, so a
// failed write or conversion sends nothing.
constexpr std::string_view kChatFileUrlScheme = "file://";
constexpr double kMovieMaximumSeconds = 30;

// A caches-folder path of a new file named after the local time to the millisecond. Two
// files of the same millisecond would share the name, and the later would overwrite the
// earlier: the later one gets "-1", "-2", ... before its extension.
std::string chatMediaFilePath(std::string_view extension) {
  const std::string stamp = foundation::DateFormatter("yyyyMMddHHmmssSSS").string(foundation::Date::now());
  const std::string folder = foundation::files::cachesDir();
  std::string path = foundation::format("%@/%@%@", folder, stamp, std::string(extension));
  // The test sees only files already on disk, so a name is taken once its file is written, not
  // when it is handed out. Write the file before asking for a second path with the same extension.
  for (int n = 1; foundation::files::exists(path); ++n)
    path = foundation::format("%@/%@-%d%@", folder, stamp, n, std::string(extension));
  return path;
}

// "/a/b/c.jpg" gives "c.jpg"; a path without a slash comes back whole, and one ending in a slash
// gives an empty name.
std::string chatLastPathComponent(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string chatPathOfUrl(const std::string& url) {
  return url.starts_with(kChatFileUrlScheme) ? url.substr(kChatFileUrlScheme.size()) : url;
}

// Body has to offer initWithFile(path, name). The name shown for the file is the last part of its
// path, so a body made here is named after the time stamp.
template <class Body>
std::shared_ptr<Body> chatBodyOfFile(const std::string& path) {
  auto body = foundation::make<Body>();
  body->initWithFile(path, chatLastPathComponent(path));
  return body;
}

}  // namespace

void ChatViewController::pictureBtnTap() {
  // The flag is a member that the read-once sheet sets to true. Without this reset an ordinary
  // picture picked after a read-once one would still find it set.
  isReadDeleteMessage_ = false;
  popTypeOfImagePicker(ui::ImagePickerSourceType::PhotoLibrary);
}

void ChatViewController::cameraBtnTap() {
  isReadDeleteMessage_ = false;
  popTypeOfImagePicker(ui::ImagePickerSourceType::Camera, {ui::kMediaTypeImage, ui::kMediaTypeMovie});
}

void ChatViewController::snapFireBtnTap() {
  // The sheet gets no tag: the action sheet handler takes a sheet that lacks kMenuSheetTag for
  // this one. It also compares the title "拍照" to choose the camera, so the wording here and there
  // must change together.
  readOnceSheet_ = foundation::make<ui::ActionSheet>("", weakSelf<ChatViewController>(), "取消", "",
                                                     std::vector<std::string>{"拍照", "从相册中选取"});
  readOnceSheet_->showInView(*view());
}

void ChatViewController::videoBtnTap() {
  endOperation();
  willBeginDragging(*tableView_);
  auto picker = foundation::make<ui::ImagePickerController>();
  picker->setDelegate(weakSelf<ChatViewController>());
  if (ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera)) {
    picker->setSourceType(ui::ImagePickerSourceType::Camera);
  } else {
    auto alert = foundation::make<ui::AlertView>("提示", "设备不支持摄像头", std::weak_ptr<ui::AlertViewDelegate>(),
                                                 "确定", std::vector<std::string>{});
    alert->setTag(kVipAlertTag);
    alert->show();
  }
  picker->setMediaTypes({ui::kMediaTypeMovie});
  picker->setVideoMaximumDuration(kMovieMaximumSeconds);
  presentPicker(picker);
}

// Puts the tab bar back on the bottom edge of the screen: with a screen 800 high and a bar 50
// high, y becomes 750. It runs once the picker has been told to close, after a pick as well as
// after a cancel.
void ChatViewController::settabarFrame() {
  auto tabs = tabBarController();
  if (!tabs) return;
  ui::TabBar& bar = tabs->tabBar();
  ui::Rect frame = bar.frame();
  frame.origin.y = ui::Screen::main().bounds().height() - frame.height();
  bar.setFrame(frame);
}

void ChatViewController::popTypeOfImagePicker(ui::ImagePickerSourceType source, std::vector<std::string> mediaTypes) {
  endOperation();
  willBeginDragging(*tableView_);
  // The membership test comes before the camera is looked at, so a user without it gets neither a
  // camera alert nor a permission prompt. The alert's tag is what leads its second button to the
  // membership page in the alert handler.
  if (UserModel::sharedInstance()->vipLevel() <= 0) {
    auto alert = foundation::make<ui::AlertView>("", "该功能仅限vip用户使用", weakSelf<ChatViewController>(), "取消",
                                                 std::vector<std::string>{"去开通"});
    alert->setTag(kVipAlertTag);
    alert->show();
    return;
  }
  if (source == ui::ImagePickerSourceType::Camera && !ui::ImagePickerController::isSourceTypeAvailable(source)) {
    foundation::make<ui::AlertView>("提示", "设备不支持摄像头", std::weak_ptr<ui::AlertViewDelegate>(), "确定",
                                    std::vector<std::string>{})
        ->show();
    return;
  }
  auto picker = foundation::make<ui::ImagePickerController>();
  picker->setSourceType(source);
  picker->setDelegate(weakSelf<ChatViewController>());
  picker->setMediaTypes(std::move(mediaTypes));
  picker->setVideoMaximumDuration(kMovieMaximumSeconds);
  if (source != ui::ImagePickerSourceType::Camera) {
    presentPicker(picker);
    return;
  }
  // It captures nothing, so it can be copied into the callbacks below and does not keep the screen
  // alive.
  auto cameraAlert = [] {
    foundation::make<ui::AlertView>("无法使用相机", "请在“设置-隐私-相机”选项中允许访问你的相机",
                                    std::weak_ptr<ui::AlertViewDelegate>(), "确定", std::vector<std::string>{})
        ->show();
  };
  using Authorization = media::Camera::Authorization;
  switch (media::Camera::authorizationStatus()) {
    case Authorization::Authorized:
      presentPicker(picker);
      break;
    case Authorization::Restricted:
    case Authorization::Denied:
      dispatch::Queue::main().async(cameraAlert);
      break;
    case Authorization::NotDetermined: {
      // The permission prompt may stay open for long. The weak reference lets the screen go
      // meanwhile, while the picker, captured by value, lives until the answer is in.
      std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
      media::Camera::requestAccess([weak, picker, cameraAlert](bool granted) {
        // Presenting a picker or an alert is main-queue work, whichever queue the answer comes on.
        // The screen is locked only after the hop, so one closed in between gets neither.
        dispatch::Queue::main().async([weak, picker, cameraAlert, granted] {
          auto screen = weak.lock();
          if (!screen) return;
          if (granted) {
            screen->presentPicker(picker);
          } else {
            cameraAlert();
          }
        });
      });
      break;
    }
  }
}

void ChatViewController::presentPicker(std::shared_ptr<ui::ImagePickerController> picker) {
  presentViewController(std::move(picker), true);
}

void ChatViewController::didFinishPickingMedia(ui::ImagePickerController& picker, const ui::PickedMedia& media) {
  picker.dismissViewController(true);
  if (media.mediaType == ui::kMediaTypeMovie) {
    sendPickedMovie(chatPathOfUrl(media.mediaURL));
    settabarFrame();
    return;
  }
  const std::string reference = chatPathOfUrl(media.mediaURL);
  const auto dot = reference.find_last_of('.');
  // The extension is lowercased first, so "A.GIF" counts too. This branch must stand before the
  // photo branch, which would turn the animation into a single JPEG picture.
  if (dot != std::string::npos && foundation::text::lowercase(reference.substr(dot + 1)) == "gif") {
    // A GIF keeps its animation: its bytes go out unchanged.
    settabarFrame();
    const auto bytes = foundation::files::read(reference);
    if (!bytes) return;
    const std::string path = chatMediaFilePath(".gif");
    if (foundation::files::writeAtomic(path, *bytes)) sendMediaMessage(chatBodyOfFile<QVImageMessageBody>(path));
    return;
  }
  sendPickedImage(media.originalImage);
  settabarFrame();
}

void ChatViewController::didCancel(ui::ImagePickerController& picker) {
  picker.dismissViewController(true);
  settabarFrame();
}

void ChatViewController::sendPickedImage(const std::shared_ptr<ui::Image>& image) {
  const std::string path = saveToDocument(image);
  if (!path.empty()) sendMediaMessage(chatBodyOfFile<QVImageMessageBody>(path));
}

void ChatViewController::sendPickedMovie(const std::string& moviePath) {
  const auto mp4 = convertToMp4(moviePath);
  // The picked movie is removed after the conversion has read it, and also when the conversion
  // failed. The exists test keeps a file that is already gone from being logged as a failed
  // removal.
  if (foundation::files::exists(moviePath) && !foundation::files::remove(moviePath))
    foundation::log("failed to remove file, error:%@.", moviePath);
  if (mp4) sendMediaMessage(chatBodyOfFile<QVVideoMessageBody>(*mp4));
}

std::string ChatViewController::saveToDocument(const std::shared_ptr<ui::Image>& image) {
  // The size must come from the upright image: a picture stored sideways would otherwise give a
  // ratio with width and height swapped. The height test also keeps the divisions below from
  // dividing by zero.
  const auto upright = ImageFixOrientation::fixOrientation(image);
  if (!upright || upright->size().height <= 0) return {};
  const ui::Size size = upright->size();
  const std::string path = chatMediaFilePath(".jpg");
  // The width follows from the fixed height: a 3000 by 4000 photo at 960 high becomes 960 * 3000 /
  // 4000 = 720 wide. The thumbnail keeps the same ratio.
  const auto photo = CommonTools::compressImage(upright, kPhotoHeight * size.width / size.height, kPhotoHeight);
  const auto thumbnail =
      CommonTools::compressImage(upright, kThumbnailHeight * size.width / size.height, kThumbnailHeight);
  if (!photo || !thumbnail || !foundation::files::writeAtomic(path, photo->jpegData(kJpegQuality))) return {};
  foundation::files::writeAtomic(path + ".jpg_thum", thumbnail->jpegData(kJpegQuality));
  return path;
}

// Movies go at most 640×480. What the exporter cannot take (sound alone, an unreadable file)
// gives no file; a failed export leaves none either, so nothing broken is sent.
std::optional<std::string> ChatViewController::convertToMp4(const std::string& moviePath) {
  if (!media::MovieExporter::isCompatible(moviePath)) return std::nullopt;
  const std::string path = chatMediaFilePath(".mp4");
  if (!media::MovieExporter::exportMovie(moviePath, path)) {
    foundation::log("failed, error:%@.", moviePath);
    return std::nullopt;
  }
  foundation::log("completed.");
  return path;
}
