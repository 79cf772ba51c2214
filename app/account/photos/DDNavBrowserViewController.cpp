#include "app/account/photos/DDNavBrowserViewController.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/format.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kNavButtonWidth = 50;
constexpr double kNavButtonHeight = 44;
constexpr double kNavBarAlpha = 0.618;
constexpr double kNavBarWhite = 0.3;
constexpr double kStatusBarHeight = 20;

}  // namespace

std::shared_ptr<DDNavBrowserViewController> DDNavBrowserViewController::showBrowserView(
    BaseViewController& controller, const std::shared_ptr<AppendImgView>& appendView,
    std::vector<AppendImgView::Entry> entries, std::size_t currentPage) {
  auto browser = foundation::make<DDNavBrowserViewController>();
  browser->setCurrentPage(currentPage);
  browser->weakAppend_ = appendView;
  browser->muArrayData_ = std::move(entries);
  browser->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
  controller.presentViewController(browser, true);
  return browser;
}

void DDNavBrowserViewController::viewDidLoad() {
  DDPhotoPageViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::black());
  buildPages();

  const double width = ui::Screen::main().bounds().width();
  viewNav_ = foundation::make<ui::View>(ui::Rect{0, 0, width, kBarHeight});
  viewNav_->setBackgroundColor(ui::Color::white(kNavBarWhite, kNavBarAlpha));
  labelCurrent_ = foundation::make<ui::Label>(ui::Rect{0, kStatusBarHeight, width, kNavButtonHeight});
  labelCurrent_->setTextAlignment(ui::TextAlignment::Center);
  labelCurrent_->setTextColor(ui::Color::white());
  labelCurrent_->setFont(ui::Font::system(kLabelFontSize));
  viewNav_->addSubview(labelCurrent_);
  btnBack_ = foundation::make<ui::Button>(ui::Rect{0, kStatusBarHeight, kNavButtonWidth, kNavButtonHeight});
  btnBack_->setImage(ui::Image::named("button_return"));
  btnBack_->addTarget(weakSelf<DDNavBrowserViewController>(), &DDNavBrowserViewController::btnBackClicked,
                      ui::ControlEvent::TouchUpInside);
  viewNav_->addSubview(btnBack_);
  btnDelete_ =
      foundation::make<ui::Button>(ui::Rect{width - 65, kStatusBarHeight, kNavButtonWidth, kNavButtonHeight});
  btnDelete_->setImage(ui::Image::named("delete_img"));
  btnDelete_->addTarget(weakSelf<DDNavBrowserViewController>(), &DDNavBrowserViewController::btnDeleteClicked,
                        ui::ControlEvent::TouchUpInside);
  viewNav_->addSubview(btnDelete_);
  view()->addSubview(viewNav_);
  changeTitle();
}

void DDNavBrowserViewController::buildPages() {
  std::vector<PageContent> contents;
  for (const auto& entry : muArrayData_) {
    if (entry && entry->isAlbumImage()) {
      contents.emplace_back(entry->album->imageDetailPath());
    } else if (entry) {
      contents.emplace_back(entry->image);
    } else {
      contents.emplace_back();
    }
  }
  setImageUrls(std::move(contents));
}

void DDNavBrowserViewController::changeTitle() {
  if (!labelCurrent_) return;
  if (currentPage_ < muArrayData_.size()) {
    labelCurrent_->setText(foundation::format("%ld/%ld", static_cast<long>(currentPage_ + 1),
                                              static_cast<long>(muArrayData_.size())));
  }
  labelCurrent_->setHidden(muArrayData_.size() == 1);
}

void DDNavBrowserViewController::pageControllerWillTransitionToViewControllers(std::size_t) { changeTitle(); }

void DDNavBrowserViewController::didRecognizeSingleTapWithNotification(const foundation::Notification&) {
  showViewNav();
}

void DDNavBrowserViewController::showViewNav() {
  auto bar = viewNav_;
  if (!bar) return;
  ui::View::animate(kBarSlideDuration, [bar] {
    ui::Rect frame = bar->frame();
    frame.origin.y = frame.minY() > -kBarHeight ? -kBarHeight : 0;
    bar->setFrame(frame);
  });
}

void DDNavBrowserViewController::btnBackClicked() { dismissViewController(true); }

void DDNavBrowserViewController::btnDeleteClicked() {
  // Only a page within the entries can be deleted.
  if (currentPage_ >= muArrayData_.size()) return;
  auto keepAlive = self<DDNavBrowserViewController>();
  const AppendImgView::Entry entry = muArrayData_[currentPage_];
  if (auto strip = weakAppend_.lock()) strip->deleteImg(entry);
  muArrayData_.erase(muArrayData_.begin() + static_cast<std::ptrdiff_t>(currentPage_));
  if (muArrayData_.empty()) {
    dismissViewController(true);
    return;
  }
  if (currentPage_ > muArrayData_.size() - 1) currentPage_ = muArrayData_.size() - 1;
  buildPages();
  changeTitle();
  view()->bringSubviewToFront(viewNav_.get());
}
