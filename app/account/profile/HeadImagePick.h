#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/image.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

// The own head image as the profile screens take it: from the camera or the library, through
// JPEG at 0.6, uploaded at 0.4 as image type "1". Main thread only.
namespace head_image_pick {

inline constexpr const char* kUseCamera = "使用照相";
inline constexpr const char* kChoosePicture = "选择图片";

// Presents an editing picker on that source (index 0 camera, 1 library of the sheet); nothing
// when the source is missing.
void presentPicker(ui::ViewController& host, std::weak_ptr<ui::ImagePickerControllerDelegate> delegate,
                   int sheetIndex);
// The picked picture as the screens show it, or null when the media is no picture.
std::shared_ptr<ui::Image> pickedImage(const ui::PickedMedia& media);
// Uploads it with the spinner over `host`; `uploaded` gets the stored path when the server took it.
void upload(ui::View& host, const std::shared_ptr<ui::Image>& image, std::function<void(const std::string&)> uploaded);
// The band "禁止出现微信、QQ及低俗内容，违者封号处理" at the top of the profile screens.
std::shared_ptr<ui::View> noticeBand();

}  // namespace head_image_pick
