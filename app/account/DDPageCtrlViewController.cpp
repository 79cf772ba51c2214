#include "app/account/DDPageCtrlViewController.h"

#include "app/account/DDPhotoView.h"
#include "app/shell/BaseViewController.h"
#include "platform/foundation/format.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

std::shared_ptr<DDPageCtrlViewController> DDPageCtrlViewController::showDDPagePhotoWithController(
    BaseViewController& controller, std::vector<std::string> dataArray, std::vector<std::string> oriFrames,
    std::vector<std::shared_ptr<ui::Image>> oriImages, int currentIndex) {
  auto pager = foundation::make<DDPageCtrlViewController>();
  pager->dataArray_ = std::move(dataArray);
  pager->oriFrames_ = std::move(oriFrames);
  pager->oriImages_ = std::move(oriImages);
  pager->currentIndex_ = currentIndex;
  if (currentIndex >= 0 && static_cast<size_t>(currentIndex) < pager->oriFrames_.size()) {
    pager->oriFrame_ = pager->oriFrames_[static_cast<size_t>(currentIndex)];
  }
  auto navigation = controller.navigationController();
  const auto& host = navigation ? navigation->view() : controller.view();
  pager->view()->setFrame(host->bounds());
  host->addSubview(pager->view());
  std::weak_ptr<BaseViewController> opener = controller.weakSelf<BaseViewController>();
  foundation::NotificationCenter::defaultCenter().addObserver(
      &controller, kPhotoViewDidRecognizeSingleTapNotification, [opener](const foundation::Notification& notification) {
        if (auto screen = opener.lock()) screen->didRecognizeSingleTapWithNotification(notification);
      });
  return pager;
}

void DDPageCtrlViewController::loadView() {
  const ui::Rect screen = ui::Screen::main().bounds();
  auto root = foundation::make<ui::View>(screen);
  root->setBackgroundColor(ui::Color::black());
  setView(root);

  std::shared_ptr<ui::Image> picture;
  if (currentIndex_ >= 0 && static_cast<size_t>(currentIndex_) < oriImages_.size()) {
    picture = oriImages_[static_cast<size_t>(currentIndex_)];
  }
  pageViewController_ = foundation::make<ui::ViewController>();
  auto page = foundation::make<DDPhotoView>(screen);
  page->setImage(picture);
  page->setContentMode(ui::ContentMode::ScaleAspectFit);
  pageViewController_->setView(page);
  addChildViewController(pageViewController_);
  root->addSubview(page);

  oriImageView_ = foundation::make<ui::ImageView>(screen);
  oriImageView_->setImage(picture);
  oriImageView_->setAlpha(0);
  root->addSubview(oriImageView_);

  labelCurrent_ = foundation::make<ui::Label>(ui::Rect{0, screen.height() - 40, screen.width(), 20});
  labelCurrent_->setTextAlignment(ui::TextAlignment::Center);
  labelCurrent_->setTextColor(ui::Color::white());
  labelCurrent_->setText(foundation::format("%d/%d", currentIndex_ + 1, static_cast<int>(dataArray_.size())));
  root->addSubview(labelCurrent_);
}
