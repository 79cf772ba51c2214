/*
 * Lets the user photograph themselves and apply for certification. The screen starts with a sample
 * photo and one camera button; taking a photo swaps that button for a pair that retakes or
 * submits. Each photo is uploaded as soon as it is taken, and uploaded keeps the returned path in
 * imgLink_, which btnSureClicked sends with the application. A successful application announces
 * the change, shows an alert and leaves the screen after a delay.
 */
#include "app/account/profile/RealCertificationVC.h"

#include <optional>

#include "app/account/login/AccountForm.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/categories/View+AddLayer.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kCertExplanationHeight = 120;
// Height over width of the photo: a width of 315 gives a height of about 162.4.
constexpr double kCertPhotoRatio = 191.5 / 371.5;
constexpr double kCertButtonRadius = 8.8;
constexpr double kCertJpegQuality = 1.0;

// Gives the three buttons one look. The frame stays empty here because setUpViewsFrame places
// them.
std::shared_ptr<ui::Button> certButton(const std::string& title) {
  auto button = foundation::make<ui::Button>(ui::Rect{});
  button->setTitle(title);
  button->setTitleColor(ui::Color::white());
  button->setBackgroundColor(account_form::rose());
  return button;
}

}  // namespace

// Creates the views and their hierarchy, mostly with empty frames. viewDidLoad then attaches the
// actions and calls setUpViewsFrame, which relies on each of these views existing.
void RealCertificationVC::loadView() {
  BaseViewController::loadView();
  // The explanation panel and the sample photo of the layout.
  viewBottom_ = foundation::make<ui::View>(ui::Rect{0, 0, 0, kCertExplanationHeight});
  auto explanation = foundation::make<ui::Label>(ui::Rect{20, 10, ui::Screen::main().bounds().width() - 40, 100});
  explanation->setText("真人认证：请本人正面拍摄一张清晰的照片，审核通过后您的资料将显示认证标志。");
  explanation->setFont(ui::Font::system(14));
  explanation->setNumberOfLines(0);
  viewBottom_->addSubview(explanation);
  view()->addSubview(viewBottom_);
  photoPanel_ = foundation::make<ui::View>(ui::Rect{});
  imgCert_ = foundation::make<ui::ImageView>(ui::Rect{});
  imgCert_->setImage(ui::Image::named("realcert_example"));
  photoPanel_->addSubview(imgCert_);
  view()->addSubview(photoPanel_);
  buttonPanel_ = foundation::make<ui::View>(ui::Rect{});
  btnAgain_ = certButton("重新拍照");
  btnSure_ = certButton("提交认证");
  buttonPanel_->addSubview(btnAgain_);
  buttonPanel_->addSubview(btnSure_);
  view()->addSubview(buttonPanel_);
  btnQuick_ = certButton("马上拍照");
  view()->addSubview(btnQuick_);
}

// The actions hold the screen weakly, so the buttons it owns do not keep it alive.
void RealCertificationVC::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavStaus(1, "真人认证", true);
  btnQuick_->addTarget(weakSelf<RealCertificationVC>(), &RealCertificationVC::btnQuickClicked,
                       ui::ControlEvent::TouchUpInside);
  btnAgain_->addTarget(weakSelf<RealCertificationVC>(), &RealCertificationVC::btnAgainClicked,
                       ui::ControlEvent::TouchUpInside);
  btnSure_->addTarget(weakSelf<RealCertificationVC>(), &RealCertificationVC::btnSureClicked,
                      ui::ControlEvent::TouchUpInside);
  setUpViewsFrame();
}

// Lays the screen out from the top, each block 20 points below the last. At a width of 375 the
// explanation ends at 140, and the photo panel starts at 160 and is 321 wide and about 168.4 high,
// which puts the buttons at about 348.4. The panels have to be placed in this order because each
// reads the frame of the one before.
void RealCertificationVC::setUpViewsFrame() {
  const double width = ui::Screen::main().bounds().width();
  const double photoWidth = width - 60;
  const double photoHeight = photoWidth * kCertPhotoRatio;
  // Keeps the height that loadView gave the panel; only position and width are set.
  viewBottom_->setFrame({0, 20, width, viewBottom_->frame().height()});
  // The offset of 3 leaves an even margin inside the panel, which is 6 larger than the photo in
  // both directions.
  imgCert_->setFrame({3, 3, photoWidth, photoHeight});
  photoPanel_->setBackgroundColor(ui::Color::white());
  ViewAddLayer::addborderColor(*photoPanel_, ui::Color::hex("b6b6b6"), 2, 0);
  photoPanel_->setFrame({25, viewBottom_->frame().maxY() + 20, photoWidth + 6, photoHeight + 6});
  buttonPanel_->setFrame({25, photoPanel_->frame().maxY() + 20, width - 50, 40});
  // Two buttons and the 20 points between them fill the panel: at 375 that is 152.5 + 20 + 152.5 =
  // 325.
  const double buttonWidth = (width - 70) / 2;
  btnAgain_->setFrame({0, 0, buttonWidth, 40});
  btnSure_->setFrame({buttonWidth + 20, 0, buttonWidth, 40});
  for (const auto& button : {btnAgain_, btnSure_, btnQuick_}) ViewAddLayer::addlayerRadius(*button, kCertButtonRadius);
  // The first camera button covers the same area as the button pair, so only one of the two may be
  // visible at a time. The pair stays hidden until a photo exists.
  btnQuick_->setFrame(buttonPanel_->frame());
  buttonPanel_->setHidden(true);
}

void RealCertificationVC::btnQuickClicked() { openCamera(); }

void RealCertificationVC::btnAgainClicked() { openCamera(); }

// Serves both the first shot and a retake; the result arrives in didFinishPickingMedia either way.
void RealCertificationVC::openCamera() {
  auto picker = foundation::make<ui::ImagePickerController>();
  picker->setDelegate(weakSelf<RealCertificationVC>());
  picker->setSourceType(ui::ImagePickerSourceType::Camera);
  picker->setAllowsEditing(true);
  ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::Default);
  presentViewController(picker, true);
}

void RealCertificationVC::didCancel(ui::ImagePickerController& picker) { picker.dismissViewController(true); }

// Accepts a picture, shows it and uploads it straight away. Other media leaves the screen as it
// was, and the picker closes in both cases.
void RealCertificationVC::didFinishPickingMedia(ui::ImagePickerController& picker, const ui::PickedMedia& media) {
  if (media.mediaType == ui::kMediaTypeImage && media.originalImage) {
    auto shown = ui::Image::fromData(media.originalImage->jpegData(kCertJpegQuality), media.originalImage->scale());
    // Falls back to the original picture when the encoded data cannot be read back.
    if (!shown) shown = media.originalImage;
    imgCert_->setImage(shown);
    // From the first photo on, the user chooses between retaking and submitting.
    btnQuick_->setHidden(true);
    buttonPanel_->setHidden(false);
    setImg(shown);
  }
  picker.dismissViewController(true);
}

// Uploads the photo under this screen's own image type. Only the server's path is kept for the
// application, not the picture data.
void RealCertificationVC::setImg(const std::shared_ptr<ui::Image>& image) {
  const std::string jpeg = image ? image->jpegData(kCertJpegQuality) : std::string();
  HYActivityIndicator::startActivityAnimation(*view());
  NetWorkConnect::manager()->postImageWith(
      jpeg, foundation::Value{{"image_type", kImageType}}, "uploadimage/", "file",
      [weak = weakSelf<RealCertificationVC>()](const foundation::Value& reply, const std::optional<net::Error>&) {
        // Stopped outside the check on the screen, so the spinner ends even if the user has left
        // in the meantime.
        HYActivityIndicator::stopActivityAnimation();
        if (auto self = weak.lock()) self->uploaded(reply);
      });
}

// On success keeps the path for btnSureClicked. On failure the photo is replaced by the default
// picture, which shows that it was not accepted.
void RealCertificationVC::uploaded(const foundation::Value& reply) {
  if (replyResult(reply) == kResultSuccess) {
    imgLink_ = foundation::textOf(foundation::get(reply, "img_path"));
  } else {
    imgCert_->setImage(ui::Image::named("realcert_default"));
  }
}

void RealCertificationVC::btnSureClicked() {
  HYActivityIndicator::startActivityAnimation(*view());
  foundation::Value parameters = foundation::Value::object();
  // The key is added only when an upload has returned a path, so an empty link is never posted.
  if (!imgLink_.empty()) parameters["image"] = imgLink_;
  NetWorkConnect::manager()->postDataWith(
      parameters, kSaveAuthenImagePath,
      [weak = weakSelf<RealCertificationVC>()](const foundation::Value& reply, const std::optional<net::Error>&) {
        if (auto self = weak.lock()) self->applied(reply);
      });
}

// On success the screen closes itself after the notice. On failure it stays open with the server's
// message, so the user can submit again or take another photo.
void RealCertificationVC::applied(const foundation::Value& reply) {
  if (replyResult(reply) == kResultSuccess) {
    // Tells observers about the accepted application before the screen closes, so they need not
    // wait for the delay.
    foundation::NotificationCenter::defaultCenter().post(kNotificationGetUserInfo);
    foundation::make<ui::AlertView>("", kAppliedText, std::weak_ptr<ui::AlertViewDelegate>(), kAlertButton,
                                    std::vector<std::string>{})
        ->show();
    // The user may leave before the delay ends; the weak pointer then makes the call do nothing.
    dispatch::Queue::main().after(kLeaveDelay, [weak = weakSelf<RealCertificationVC>()] {
      if (auto self = weak.lock()) self->goBack();
    });
    return;
  }
  foundation::make<ui::AlertView>("", replyMessage(reply),
                                  std::weak_ptr<ui::AlertViewDelegate>(), kAlertButton, std::vector<std::string>{})
      ->show();
}
