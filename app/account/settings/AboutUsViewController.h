#pragma once

#include <memory>

#include "app/shell/screens/BaseViewController.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

// The contact page "联系我们": a phone number to call, an account name to copy and a picture to
// save. Main thread only.
class AboutUsViewController : public BaseViewController {
  FOUNDATION_CLASS(AboutUsViewController)

 public:
  static constexpr double kToastSeconds = 0.3;

  void viewDidLoad() override;

  void tapClicked();
  void longTapClicked();
  void longLabelTapClicked();
  void btnCopyClicked();
  void saveImageToPhotos();

  const std::shared_ptr<ui::Label>& labelPhone() const { return labelPhone_; }
  const std::shared_ptr<ui::Label>& labelAccount() const { return labelAccount_; }
  const std::shared_ptr<ui::ImageView>& imgHead() const { return imgHead_; }
  const std::shared_ptr<ui::ScrollView>& scroView() const { return scroView_; }
  const std::shared_ptr<ui::Button>& btnCopy() const { return btnCopy_; }

 private:
  std::shared_ptr<ui::ScrollView> scroView_;
  std::shared_ptr<ui::Label> labelPhone_;
  std::shared_ptr<ui::Label> labelAccount_;
  std::shared_ptr<ui::ImageView> imgHead_;
  std::shared_ptr<ui::Button> btnCopy_;
};
