#include "app/account/photos/DDPageCtrlViewController.h"

#include <algorithm>

#include "app/shell/screens/BaseViewController.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

std::shared_ptr<DDPageCtrlViewController> DDPageCtrlViewController::showDDPagePhotoWithController(
    BaseViewController& controller, std::vector<std::string> dataArray, std::vector<std::string> oriFrames,
    std::vector<std::shared_ptr<ui::Image>> oriImages, int currentIndex) {
  auto pager = foundation::make<DDPageCtrlViewController>();
  pager->muArrayData_ = std::move(dataArray);
  pager->originFrames_ = std::move(oriFrames);
  // Thumbnails without pictures are as good as none.
  if (std::any_of(oriImages.begin(), oriImages.end(), [](const auto& picture) { return picture != nullptr; })) {
    pager->originImages_ = std::move(oriImages);
  }
  pager->currentPage_ = static_cast<std::size_t>(std::max(currentIndex, 0));
  auto navigation = controller.navigationController();
  const auto& host = navigation ? navigation->view() : controller.view();
  pager->view()->setFrame(host->bounds());
  host->addSubview(pager->view());
  std::weak_ptr<BaseViewController> opener = controller.weakSelf<BaseViewController>();
  foundation::NotificationCenter::defaultCenter().addObserver(
      &controller, kPhotoViewDidRecognizeSingleTapNotification, [opener](const foundation::Notification& notification) {
        if (auto screen = opener.lock()) screen->BaseViewController::didRecognizeSingleTapWithNotification(notification);
      });
  return pager;
}

std::shared_ptr<DDPageCtrlViewController> DDPageCtrlViewController::showDDPagePhotoWithController(
    BaseViewController& controller, std::vector<std::string> dataArray, std::vector<std::string> oriFrames,
    int currentIndex) {
  return showDDPagePhotoWithController(controller, std::move(dataArray), std::move(oriFrames), {}, currentIndex);
}

std::string DDPageCtrlViewController::ori_frame() const {
  return currentPage_ < originFrames_.size() ? originFrames_[currentPage_] : std::string();
}

std::shared_ptr<ui::Image> DDPageCtrlViewController::originImage(std::size_t page) const {
  return page < originImages_.size() ? originImages_[page] : nullptr;
}

ui::Rect DDPageCtrlViewController::fittedFrame(const ui::Image& picture) {
  return ui::ImageView::placement(ui::ContentMode::ScaleAspectFit, picture.size(), view()->bounds());
}

std::string DDPageCtrlViewController::pageText(std::size_t page) const {
  return foundation::format("%ld/%ld", static_cast<long>(page + 1), static_cast<long>(pageContent_.size()));
}

void DDPageCtrlViewController::viewDidLoad() {
  DDPhotoPageViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::clear());
  std::vector<PageContent> contents(muArrayData_.begin(), muArrayData_.end());
  setImageUrls(std::move(contents));

  oriImageView_ = foundation::make<ui::ImageView>(ui::rectFromString(ori_frame()));
  ui::Rect target = view()->bounds();
  if (auto picture = originImage(currentPage_)) {
    target = fittedFrame(*picture);
    oriImageView_->setImage(picture);
  } else if (currentPage_ < muArrayData_.size()) {
    ui::WebImage::setImage(*oriImageView_, muArrayData_[currentPage_], ui::Image::named("logo"));
  }
  view()->addSubview(oriImageView_);
  createPageControl();

  auto pages = pageViewController_->view();
  auto flying = oriImageView_;
  auto label = labelCurrent_;
  ui::View::animate(
      kFlightDuration,
      [pages, flying, target] {
        pages->setBackgroundColor(ui::Color::black());
        flying->setFrame(target);
      },
      [pages, flying, label](bool) {
        pages->setAlpha(1);
        flying->setAlpha(0);
        label->setAlpha(1);
      });
}

void DDPageCtrlViewController::createContentPages() {
  auto pages = pageViewController_->view();
  pages->setFrame(view()->bounds());
  pages->setAlpha(0);
  pages->setBackgroundColor(ui::Color::clear());
  pageViewController_->setViewControllers({viewControllerAtIndex(currentPage_)}, ui::PageViewNavigationDirection::Forward,
                                          false);
  addPages();
}

ui::Rect DDPageCtrlViewController::pageLabelFrame() const {
  const ui::Size size = turnedScreenSize();
  return {0, size.height - 64, size.width, 44};
}

void DDPageCtrlViewController::willAnimateRotation() {
  if (!labelCurrent_) return;
  labelCurrent_->setFrame(pageLabelFrame());
  labelCurrent_->setText(pageText(currentPage_));
}

void DDPageCtrlViewController::createPageControl() {
  if (labelCurrent_) return;
  labelCurrent_ = foundation::make<ui::Label>(pageLabelFrame());
  labelCurrent_->setTextAlignment(ui::TextAlignment::Center);
  labelCurrent_->setTextColor(ui::Color::white());
  labelCurrent_->setFont(ui::Font::system(kLabelFontSize));
  labelCurrent_->setAlpha(0);
  labelCurrent_->setText(pageText(currentPage_));
  view()->addSubview(labelCurrent_);
}

void DDPageCtrlViewController::pageControllerWillTransitionToViewControllers(std::size_t index) {
  if (labelCurrent_) labelCurrent_->setText(pageText(index));
  if (!oriImageView_) return;
  if (!originImages_.empty()) {
    if (auto picture = originImage(index)) {
      oriImageView_->setImage(picture);
      oriImageView_->setFrame(fittedFrame(*picture));
    }
  } else if (index < muArrayData_.size()) {
    ui::WebImage::setImage(*oriImageView_, muArrayData_[index], ui::Image::named("logo"));
  }
}
