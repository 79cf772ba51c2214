/*
 * Declares a screen that is its own image picker delegate: the picker's outcome comes back through
 * didFinishPickingMedia or didCancel, and two private handlers take the server replies, one for
 * the upload and one for the application. The views are held as shared pointers and exposed
 * through const accessors, so outside code can reach a view but cannot swap it for another.
 */
#pragma once

#include <memory>
#include <string>

#include "app/shell/net/AppServerApi.h"
#include "app/shell/screens/BaseViewController.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/image_view.h"


// Real-person certification: the user takes a photo of themself, it is uploaded at once, and
// the submit button sends its server path for review. Main thread only.
class RealCertificationVC : public BaseViewController, public ui::ImagePickerControllerDelegate {
  FOUNDATION_CLASS(RealCertificationVC)

 public:
  static constexpr const char* kImageType = "4";
  static constexpr const char* kAppliedText = "我们已经收到您的认证申请，我们会尽快审核并及时回复你";
  static constexpr const char* kAlertButton = "我知道了";
  // When the screen leaves after a successful application.
  static constexpr double kLeaveDelay = 0.3;

  void viewDidLoad() override;
  void setUpViewsFrame();
  void btnQuickClicked();
  void btnAgainClicked();
  void btnSureClicked();
  void setImg(const std::shared_ptr<ui::Image>& image);

  void didFinishPickingMedia(ui::ImagePickerController& picker, const ui::PickedMedia& media) override;
  void didCancel(ui::ImagePickerController& picker) override;

  // Returns a reference into the controller: it dies with the screen and shows a later change of
  // imgLink_. Copy the string before keeping it for a delayed callback.
  const std::string& imgLink() const { return imgLink_; }
  const std::shared_ptr<ui::ImageView>& imgCert() const { return imgCert_; }
  const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
  const std::shared_ptr<ui::View>& photoPanel() const { return photoPanel_; }
  const std::shared_ptr<ui::View>& buttonPanel() const { return buttonPanel_; }
  const std::shared_ptr<ui::Button>& btnQuick() const { return btnQuick_; }
  const std::shared_ptr<ui::Button>& btnAgain() const { return btnAgain_; }
  const std::shared_ptr<ui::Button>& btnSure() const { return btnSure_; }

 protected:
  // Protected, while viewDidLoad is public: code that holds this class cannot call it directly and
  // has to go through the base class.
  void loadView() override;

 private:
  void openCamera();
  void uploaded(const foundation::Value& reply);
  void applied(const foundation::Value& reply);

  std::string imgLink_;
  std::shared_ptr<ui::View> viewBottom_;
  std::shared_ptr<ui::View> photoPanel_;
  std::shared_ptr<ui::ImageView> imgCert_;
  std::shared_ptr<ui::View> buttonPanel_;
  std::shared_ptr<ui::Button> btnQuick_;
  std::shared_ptr<ui::Button> btnAgain_;
  std::shared_ptr<ui::Button> btnSure_;
};
