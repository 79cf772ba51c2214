/*
 * Shows the album in a scrolling image strip and saves the resulting list of paths. The strip
 * reports its "|"-separated paths through a callback to setViewFrames, which refits the scroll
 * content and stores them in dicParameter_. Saving reads that stored string and compares its count
 * with the strip's images before posting it.
 */
#include "app/account/profile/EditImgViewController.h"

#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/CyHudView.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/text.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kStripTop = 64;
constexpr double kContentBottom = 94;

}  // namespace

int EditImgViewController::pathCount(const std::string& list) {
  if (list.empty()) return 0;
  return static_cast<int>(foundation::text::split(list, "|").size());
}

void EditImgViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setBackgroundImg();
  scroView_ = foundation::make<ui::ScrollView>(ui::Screen::main().bounds());
  scroView_->setBackgroundColor(ui::Color::clear());
  view()->addSubview(scroView_);
  addItemWithTitle(kSave, "", &EditImgViewController::btnRightClicked, false);
  setNavStaus(1, kTitle, true);

  std::weak_ptr<EditImgViewController> weak = weakSelf<EditImgViewController>();
  appendView_ = AppendImgView::initBaseArray({}, self<EditImgViewController>(), [weak](const std::string& paths) {
    if (auto screen = weak.lock()) screen->setViewFrames(paths);
  });
  appendView_->setLimitCount(kAlbumLimit);
  ui::Rect frame = appendView_->frame();
  frame.origin.y = kStripTop;
  appendView_->setFrame(frame);
  appendView_->setBackgroundColor(ui::Color::clear());
  appendView_->hiddenLabel();
  scroView_->addSubview(appendView_);
  // Comes last, so the limit, frame and callback are in place when the images go in; muArray_ is
  // not read again after this.
  appendView_->setUpDataArray(muArray_);
}

void EditImgViewController::setViewFrames(const std::string& paths) {
  // A report that arrives while initBaseArray is still running finds appendView_ unset; its paths
  // are kept and the sizing is left to a later report.
  if (!appendView_ || !scroView_) {
    dicParameter_["images"] = paths;
    return;
  }
  appendView_->setBackgroundColor(ui::Color::clear());
  const double stripHeight = appendView_->frame().height();
  const double visible = scroView_->frame().height();
  // The content is at least 94 taller than the visible part, so it can scroll. With 667 visible, a
  // strip of 200 gives 667 + 10 + 94 = 771 and one of 700 gives 720 + 94 = 814.
  const double height = (stripHeight + 20 > visible ? stripHeight + 20 : visible + 10) + kContentBottom;
  scroView_->setContentSize({ui::Screen::main().bounds().width(), height});
  dicParameter_["images"] = paths;
}

void EditImgViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent);
}

void EditImgViewController::btnRightClicked() {
  const std::string images = foundation::textOf(foundation::get(dicParameter_, "images"));
  // Two stored paths against three images in the strip mean that one is not stored yet, so the
  // save is refused. No images and an empty list pass, which lets an emptied album be saved.
  if (!appendView_ || pathCount(images) < appendView_->imgCount()) {
    CyHudView::showMessage(kStillUploading);
    return;
  }
  HYActivityIndicator::startActivityAnimation(*view());
  std::weak_ptr<EditImgViewController> weak = weakSelf<EditImgViewController>();
  NetWorkConnect::manager()->postDataWith(
      foundation::Value{{"images", images}}, kSavePath,
      [weak](const foundation::Value& reply, const std::optional<net::Error>&) {
        // A failed reply ends here; the screen stays open with its paths, so the save can be
        // repeated.
        if (replyResult(reply) != kResultSuccess) return;
        AppGeneral::showMessage(kSaved, kSavedToastSeconds);
        foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshAlbum);
        dispatch::Queue::main().after(kBackDelay, [weak] {
          if (auto screen = weak.lock()) screen->btnLeftClicked();
        });
      });
}
