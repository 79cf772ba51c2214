#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/value.h"
#include "platform/ui/attributed_string.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/view_controller.h"

class PhotoPager;

// The notification of a single tap on a photo of the photo pager.
inline constexpr const char* kPhotoViewDidRecognizeSingleTapNotification = "PhotoViewDidRecognizeSingleTapNotification";

// The base of most screens: grey page, light status bar, a custom title label and bar buttons
// on the navigation bar, a back button that pops or dismisses, the edge-swipe back rule, a
// full-screen photo pager opened from thumbnails and a blocking progress dialog. The root
// screen of each tab answers the edge-swipe gesture for its whole stack. Main thread only.
class BaseViewController : public ui::ViewController, public ui::GestureRecognizerDelegate {
  FOUNDATION_CLASS(BaseViewController)

 public:
  // The tag of the buttons of addImageItemWithTitle.
  static constexpr int kImageItemTag = 12138;
  // The progress dialog's step: progress rises by 0.01 every 0.3 s until it reaches 1.
  static constexpr double kProgressStepInterval = 0.3;

  // What showImgWithDic opens: the dictionary keys "IMGURL_KEY" (the photos' addresses),
  // "IMG_CURRENT_KEY" (the page to open) and "IMG_IMGVIEW_KEY" (the thumbnails on screen,
  // image views or buttons, at least one).
  struct PhotoDic {
    std::vector<std::string> imageURLs;
    int currentIndex = 0;
    std::vector<std::shared_ptr<ui::View>> imageViews;
  };

  ~BaseViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void touchesBegan(const ui::Touch& touch) override;
  // The back-swipe rule; any other gesture may begin.
  bool shouldBegin(ui::GestureRecognizer& gesture) override;

  // Whether this screen is the root of a tab.
  bool isFirsrCtrl() const;
  // Bar style 1: the bar's own background image; any other: transparent.
  void setNavStaus(int style);
  void setNavStaus(int style, const std::string& title, bool needBackButton);
  // Nothing before the first title call; the label is sized to the new title as to the first.
  void changeTitle(const std::string& title);
  void changeTitleWithColor(const ui::AttributedString& title);
  void setLeftNavBtn(int style);

  // A bar button with the title, else the image, sending `selector` to this screen; `left`
  // puts it on the left.
  template <class T>
  void addItemWithTitle(const std::string& title, const std::string& imageName, void (T::*selector)(), bool left) {
    placeItem(itemButton(title, imageName, false), weakSelf<T>(), selector, left);
  }
  // The same with the tag 12138 and image buttons kept 40 wide.
  template <class T>
  void addImageItemWithTitle(const std::string& title, const std::string& imageName, void (T::*selector)(), bool left) {
    placeItem(itemButton(title, imageName, true), weakSelf<T>(), selector, left);
  }
  // A 35 x 35 right bar button showing the two images.
  template <class T>
  void addItemWithHighlighted(const std::string& highlighted, const std::string& normal, void (T::*selector)()) {
    placeItem(imagePairButton(highlighted, normal), weakSelf<T>(), selector, false);
  }

  // The back action: pops, or dismisses the navigation stack at its root.
  virtual void btnLeftClicked();
  virtual void btnRightClicked() {}
  void goBack();
  // A screen-sized "background.jpg" behind everything else.
  void setBackgroundImg();

  void showImgWithDic(const PhotoDic& dic);
  // Closes the photo pager (the pager's single tap).
  void didRecognizeSingleTapWithNotification(const foundation::Notification& notification);
  // An indeterminate progress HUD with the text for its fixed run of about 30 s.
  void showProgressDialog(const std::string& text);
  // Takes the progress dialog off the screen and forgets it; nothing when none is up.
  void removeProgressDialog();

  ui::InterfaceOrientationMask preferredInterfaceOrientationForPresentation() const {
    return ui::InterfaceOrientationMask::Portrait;
  }
  void setStatusStytle(ui::StatusBarStyle) {}

  const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
  const std::shared_ptr<ui::View>& viewNav() const { return viewNav_; }
  void setViewNav(std::shared_ptr<ui::View> view) { viewNav_ = std::move(view); }
  const std::shared_ptr<PhotoPager>& pagePhotoController() const { return pagePhotoController_; }
  const std::shared_ptr<ui::ProgressHud>& hud() const { return hud_; }
  bool isShow() const { return isShow_; }

 private:
  static std::shared_ptr<ui::Button> itemButton(const std::string& title, const std::string& imageName,
                                                bool imageItem);
  static std::shared_ptr<ui::Button> imagePairButton(const std::string& highlighted, const std::string& normal);
  template <class T>
  void placeItem(const std::shared_ptr<ui::Button>& button, std::weak_ptr<T> target, void (T::*selector)(),
                 bool left) {
    button->addTarget(std::move(target), selector, ui::ControlEvent::TouchUpInside);
    placeItemButton(button, left);
  }
  void placeItemButton(const std::shared_ptr<ui::Button>& button, bool left);
  // As wide as the title's measure, 30 high.
  void fitTitleLabel();
  void setLeftItemEnabled(bool enabled);
  void stepProgress(float progress);

  std::shared_ptr<ui::Label> labelTitle_;
  std::shared_ptr<ui::View> viewNav_;
  std::shared_ptr<PhotoPager> pagePhotoController_;
  std::shared_ptr<ui::ProgressHud> hud_;
  bool isShow_ = false;
};
