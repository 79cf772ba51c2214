/*
 * Gives the profile screens their shared handling of a head image. A sheet choice goes to
 * presentPicker, the picked media goes through pickedImage to become a displayable picture, and
 * upload sends that picture and hands back the path the server stored. The functions keep no state
 * of their own: results reach the caller through the delegate, the return value or the callback.
 */
#include "app/account/profile/HeadImagePick.h"

#include <optional>
#include <utility>

#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "platform/ui/application.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

namespace head_image_pick {
namespace {

// The picture shown is already encoded at this quality, and the upload encodes it again at the
// lower one below.
constexpr double kPickedJpeg = 0.6;
constexpr double kUploadJpeg = 0.4;

}  // namespace

void presentPicker(ui::ViewController& host, std::weak_ptr<ui::ImagePickerControllerDelegate> delegate,
                   int sheetIndex) {
  // Any index other than the two sources opens nothing.
  if (sheetIndex != 0 && sheetIndex != 1) return;
  const auto source = sheetIndex == 0 ? ui::ImagePickerSourceType::Camera : ui::ImagePickerSourceType::PhotoLibrary;
  // A device may lack a source, such as a camera, so availability is checked before a picker is
  // created.
  if (!ui::ImagePickerController::isSourceTypeAvailable(source)) return;
  auto picker = foundation::make<ui::ImagePickerController>();
  picker->setDelegate(std::move(delegate));
  picker->setSourceType(source);
  picker->setAllowsEditing(true);
  ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::Default);
  host.presentViewController(picker, true);
}

std::shared_ptr<ui::Image> pickedImage(const ui::PickedMedia& media) {
  if (media.mediaType != ui::kMediaTypeImage || !media.originalImage) return nullptr;
  // The original's scale is passed along so that the re-encoded picture keeps its size in points.
  auto image = ui::Image::fromData(media.originalImage->jpegData(kPickedJpeg), media.originalImage->scale());
  // If the encoded data cannot be read back, the original is used, so a valid picture never turns
  // into null here.
  return image ? image : media.originalImage;
}

void upload(ui::View& host, const std::shared_ptr<ui::Image>& image, std::function<void(const std::string&)> uploaded) {
  HYActivityIndicator::startActivityAnimation(host);
  NetWorkConnect::manager()->postImageWith(
      image ? image->jpegData(kUploadJpeg) : std::string(), foundation::Value{{"image_type", "1"}}, "uploadimage/",
      "file",
      [uploaded = std::move(uploaded)](const foundation::Value& reply, const std::optional<net::Error>&) {
        // The spinner stops before the result is looked at, so a failed upload ends it too.
        HYActivityIndicator::stopActivityAnimation();
        if (replyResult(reply) != kResultSuccess || !uploaded) return;
        uploaded(foundation::textOf(foundation::get(reply, "img_path")));
      });
}

std::shared_ptr<ui::View> noticeBand() {
  const double width = ui::Screen::main().bounds().width();
  const std::string notice = "禁止出现微信、QQ及低俗内容，违者封号处理";
  // Measured with the same font size and width as the label below; changing one without the other
  // would cut the text off or leave a gap. A text height of 32 gives a band of 42, with 5 points
  // above and below.
  const double noticeHeight = AppGeneral::sizeAutoline(notice, 13, width - 40);
  auto band = foundation::make<ui::View>(ui::Rect{0, 0, width, noticeHeight + 10});
  band->setBackgroundColor(ui::Color::hex("ffe5b2"));
  auto label = foundation::make<ui::Label>(ui::Rect{20, 5, width - 40, noticeHeight});
  label->setText(notice);
  label->setFont(ui::Font::system(13));
  label->setTextColor(ui::Color::red());
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setNumberOfLines(0);
  band->addSubview(label);
  return band;
}

}  // namespace head_image_pick
