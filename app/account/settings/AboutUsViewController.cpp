/*
 * Shows fixed contact details and ties each to a gesture or button. viewDidLoad creates the views
 * and connects the handlers, which then read the number, the account name and the picture back
 * from those views, so what is shown is what gets dialled, copied or saved.
 */
#include "app/account/settings/AboutUsViewController.h"

#include "app/shell/AppGeneral.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/media_library.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/screen.h"

namespace {

// The page's own texts and picture, resources of the app.
constexpr const char* kContactPhone = "400-800-8888";
constexpr const char* kContactAccount = "velqo_service";
constexpr const char* kContactPicture = "contact_us";

}  // namespace

void AboutUsViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavStaus(1, "联系我们", true);
  const ui::Rect screen = ui::Screen::main().bounds();
  view()->setFrame({0, 64, screen.width(), screen.height()});
  scroView_ = foundation::make<ui::ScrollView>(view()->bounds());
  // The content height is fixed at 568, so on a lower screen the page can still be scrolled.
  scroView_->setContentSize({screen.width(), 568});
  view()->addSubview(scroView_);

  labelPhone_ = foundation::make<ui::Label>(ui::Rect{15, 20, screen.width() - 30, 30});
  labelPhone_->setText(kContactPhone);
  // The label has to accept touches for its recognizer to get the tap; the account label and the
  // picture are switched on for the same reason.
  labelPhone_->setUserInteractionEnabled(true);
  auto tap = foundation::make<ui::TapGestureRecognizer>();
  tap->addTarget(weakSelf<AboutUsViewController>(), &AboutUsViewController::tapClicked);
  labelPhone_->addGestureRecognizer(tap);

  // Leaves room for the copy button on the same line: at a width of 320 the label spans 15 to 235
  // and the button 240 to 305.
  labelAccount_ = foundation::make<ui::Label>(ui::Rect{15, 60, screen.width() - 100, 30});
  labelAccount_->setText(kContactAccount);
  labelAccount_->setUserInteractionEnabled(true);
  auto press = foundation::make<ui::LongPressGestureRecognizer>();
  press->addTarget(weakSelf<AboutUsViewController>(), &AboutUsViewController::longLabelTapClicked);
  labelAccount_->addGestureRecognizer(press);
  btnCopy_ = foundation::make<ui::Button>(ui::Rect{screen.width() - 80, 60, 65, 30});
  btnCopy_->setTitle("复制");
  btnCopy_->addTarget(weakSelf<AboutUsViewController>(), &AboutUsViewController::btnCopyClicked,
                      ui::ControlEvent::TouchUpInside);

  // Centred across the screen: at a width of 320 the left edge is (320 - 200) / 2 = 60.
  imgHead_ = foundation::make<ui::ImageView>(ui::Rect{(screen.width() - 200) / 2, 110, 200, 200});
  imgHead_->setImage(ui::Image::named(kContactPicture));
  imgHead_->setUserInteractionEnabled(true);
  auto pictureHold = foundation::make<ui::LongPressGestureRecognizer>();
  pictureHold->addTarget(weakSelf<AboutUsViewController>(), &AboutUsViewController::longTapClicked);
  imgHead_->addGestureRecognizer(pictureHold);

  scroView_->addSubview(labelPhone_);
  scroView_->addSubview(labelAccount_);
  scroView_->addSubview(btnCopy_);
  scroView_->addSubview(imgHead_);
}

void AboutUsViewController::tapClicked() { AppGeneral::callPhone(labelPhone_->text(), *view()); }

// Announces the saving first; the outcome follows in a second message from saveImageToPhotos.
void AboutUsViewController::longTapClicked() {
  AppGeneral::showMessage("正在保存", kToastSeconds);
  saveImageToPhotos();
}

void AboutUsViewController::saveImageToPhotos() {
  // The callback captures nothing from the page, so it can report the outcome even after the page
  // has closed.
  ui::MediaLibrary::shared()->savePhoto(imgHead_->image(), [](bool saved) {
    AppGeneral::showMessage(saved ? "保存图片成功" : "保存图片失败", kToastSeconds);
  });
}

// Copies without a message, whereas btnCopyClicked copies the same text and confirms it.
void AboutUsViewController::longLabelTapClicked() { ui::Pasteboard::general().setString(labelAccount_->text()); }

void AboutUsViewController::btnCopyClicked() {
  ui::Pasteboard::general().setString(labelAccount_->text());
  AppGeneral::showMessage("拷贝成功", kToastSeconds);
}
