/*
 * Runs a sideways pager over a list of photo contents and turns its own view when the device
 * turns. setImageUrls stores the contents and puts up the page of currentPage_, so a start
 * elsewhere than page 0 needs setCurrentPage first. From then on the page view controller asks for
 * neighbours; each is built anew, and a page's place is found by comparing what it shows with the
 * contents. When a swipe settles, currentPage_ is updated and handed to the subclass hook. Taps
 * and device turns arrive as notifications, observed once the view has loaded.
 */
#include "app/account/photos/DDPhotoPageViewController.h"

#include <numbers>
#include <utility>

#include "platform/foundation/notification_center.h"
#include "platform/ui/screen.h"

void DDPhotoPageViewController::didInit() {
  BaseViewController::didInit();
  pageViewController_ = foundation::make<ui::PageViewController>(ui::PageViewTransitionStyle::Scroll,
                                                                 ui::PageViewNavigationOrientation::Horizontal,
                                                                 ui::PageViewSpineLocation::Min);
  // Both links back are weak: this object owns the pager, and strong ones would keep the two alive
  // for good.
  pageViewController_->setDataSource(weakSelf<DDPhotoPageViewController>());
  pageViewController_->setDelegate(weakSelf<DDPhotoPageViewController>());
}

DDPhotoPageViewController::~DDPhotoPageViewController() {
  // The observers were added under this object's address, so they have to go before it does.
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void DDPhotoPageViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setEdgesForExtendedLayout(ui::RectEdge::All);
  view()->layer().setContents(nullptr);
  beginObservations();
}

void DDPhotoPageViewController::beginObservations() {
  // The handlers hold a weak pointer so that observing does not keep the pager alive; lock yields
  // a strong one for the length of the call, or null once the pager is gone.
  std::weak_ptr<DDPhotoPageViewController> weak = weakSelf<DDPhotoPageViewController>();
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.addObserver(this, kPhotoViewDidRecognizeSingleTapNotification, [weak](const foundation::Notification& n) {
    if (auto pager = weak.lock()) pager->didRecognizeSingleTapWithNotification(n);
  });
  center.addObserver(this, kPhotoViewDidRecognizeDoubleTapNotification, [weak](const foundation::Notification& n) {
    if (auto pager = weak.lock()) pager->didRecognizeDoubleTapWithNotification(n);
  });
  center.addObserver(this, ui::notify::kDeviceOrientationDidChange, [weak](const foundation::Notification&) {
    if (auto pager = weak.lock()) pager->deviceOrientationDidChange();
  });
}

// Swaps the sides for either landscape: a 320 x 568 screen gives 568 x 320, while upside down
// keeps the upright size. It reads interfaceOrientation_, so a turn must store the new orientation
// before asking.
ui::Size DDPhotoPageViewController::turnedScreenSize() const {
  const ui::Rect screen = ui::Screen::main().bounds();
  const bool landscape = interfaceOrientation_ == ui::DeviceOrientation::LandscapeLeft ||
                         interfaceOrientation_ == ui::DeviceOrientation::LandscapeRight;
  return landscape ? ui::Size{screen.height(), screen.width()} : screen.size;
}

void DDPhotoPageViewController::deviceOrientationDidChange() {
  const ui::DeviceOrientation turned = ui::Device::current().orientation();
  // The supported orientations are virtual, so a subclass that narrows them also narrows which
  // turns are followed here.
  const auto mask = static_cast<unsigned>(supportedInterfaceOrientations());
  double angle = 0;
  ui::InterfaceOrientationMask needed = ui::InterfaceOrientationMask::Portrait;
  switch (turned) {
    case ui::DeviceOrientation::Portrait:
      break;
    case ui::DeviceOrientation::PortraitUpsideDown:
      angle = std::numbers::pi;
      needed = ui::InterfaceOrientationMask::PortraitUpsideDown;
      break;
    case ui::DeviceOrientation::LandscapeLeft:  // the interface's landscape right
      angle = std::numbers::pi / 2;
      needed = ui::InterfaceOrientationMask::LandscapeRight;
      break;
    case ui::DeviceOrientation::LandscapeRight:
      angle = -std::numbers::pi / 2;
      needed = ui::InterfaceOrientationMask::LandscapeLeft;
      break;
    default:  // face up, face down, unknown: the screen stays as it is
      return;
  }
  // Nothing is stored on these early exits, so an orientation refused because the view was not
  // loaded is still taken up by a later notice. Asking isViewLoaded first also keeps view() from
  // loading the view just to turn it.
  if (turned == interfaceOrientation_ || !(mask & static_cast<unsigned>(needed)) || !isViewLoaded()) return;
  interfaceOrientation_ = turned;

  const ui::Size size = turnedScreenSize();
  const auto& root = view();
  const ui::Point centre = root->center();
  // The old turn is taken off before the size and centre are set. The new angle counts from
  // upright and is not added to the last one, so going back to portrait is simply an angle of 0.
  root->setTransform(ui::AffineTransform::identity());
  root->setBounds({{0, 0}, size});
  root->setCenter(centre);
  root->setTransform(ui::AffineTransform::rotation(angle));
  // Bounds, not frame: the pages live in the turned view's own coordinates, 568 x 320 in
  // landscape, whatever the transform does to its frame.
  pageViewController_->view()->setFrame(root->bounds());
  root->setNeedsLayout();
  root->layoutIfNeeded();
  willAnimateRotation();
  // The photo views are laid out last, because each takes its size from a page that the layout
  // above has resized.
  for (const auto& page : pageViewController_->viewControllers()) {
    if (auto photo = std::dynamic_pointer_cast<DDPhotoViewController>(page)) photo->layoutPhotoView();
  }
}

void DDPhotoPageViewController::setImageUrls(std::vector<PageContent> contents) {
  pageContent_ = std::move(contents);
  createContentPages();
}

void DDPhotoPageViewController::addPages() {
  // Each step checks its own state first, so calling setImageUrls again does not add the pages
  // twice.
  if (pageViewController_->parentViewController().get() != this) addChildViewController(pageViewController_);
  if (pageViewController_->view()->superview() != view().get()) view()->addSubview(pageViewController_->view());
}

void DDPhotoPageViewController::createContentPages() {
  pageViewController_->view()->setFrame(ui::Screen::main().bounds());
  pageViewController_->view()->setBackgroundColor(ui::Color::clear());
  pageViewController_->setViewControllers({viewControllerAtIndex(currentPage_)}, ui::PageViewNavigationDirection::Forward,
                                          false);
  addPages();
}

std::shared_ptr<DDPhotoViewController> DDPhotoPageViewController::viewControllerAtIndex(std::size_t index) const {
  if (index >= pageContent_.size()) return nullptr;
  // Pages are not cached. Filling one also loads its view, so a web picture starts loading as soon
  // as the page is built, before it is swiped in.
  auto page = foundation::make<DDPhotoViewController>();
  const PageContent& content = pageContent_[index];
  if (const auto* url = std::get_if<std::string>(&content)) {
    page->setImageWithUrl(*url);
  } else if (const auto* asset = std::get_if<std::shared_ptr<ui::Asset>>(&content)) {
    page->setAlssetImage(*asset);
  } else if (const auto* image = std::get_if<std::shared_ptr<ui::Image>>(&content)) {
    page->setImage(*image);
  }
  return page;
}

std::optional<std::size_t> DDPhotoPageViewController::indexOfViewController(DDPhotoViewController& page) const {
  PageContent key;
  // The order of these tests matters. A web page or a library page holds a picture as well once it
  // is filled, so testing the picture first would build a key of the wrong kind and find no match.
  if (const std::string url = page.url(); !url.empty()) {
    key = url;
  } else if (page.asset()) {
    key = page.asset();
  } else if (auto image = page.image()) {
    key = image;
  } else {
    return 0;
  }
  for (std::size_t i = 0; i < pageContent_.size(); ++i) {
    // Variants are equal only when they hold the same kind and equal values: addresses compare by
    // text, assets and pictures by pointer.
    if (pageContent_[i] == key) return i;
  }
  return std::nullopt;
}

std::shared_ptr<ui::ViewController> DDPhotoPageViewController::viewControllerBefore(ui::PageViewController&,
                                                                                   ui::ViewController& page) {
  auto* photo = dynamic_cast<DDPhotoViewController*>(&page);
  const auto index = photo ? indexOfViewController(*photo) : std::nullopt;
  // The test for 0 comes before the subtraction because the index is unsigned and would wrap
  // round. Null means there is no page on that side.
  if (!index || *index == 0) return nullptr;
  return viewControllerAtIndex(*index - 1);
}

std::shared_ptr<ui::ViewController> DDPhotoPageViewController::viewControllerAfter(ui::PageViewController&,
                                                                                  ui::ViewController& page) {
  auto* photo = dynamic_cast<DDPhotoViewController*>(&page);
  const auto index = photo ? indexOfViewController(*photo) : std::nullopt;
  // With three contents, index 2 gives 3 >= 3 and ends the pager. Adding to the index, rather than
  // subtracting from the size, also holds for an empty list.
  if (!index || *index + 1 >= pageContent_.size()) return nullptr;
  return viewControllerAtIndex(*index + 1);
}

void DDPhotoPageViewController::didFinishAnimating(ui::PageViewController& pages, bool finished,
                                                   const std::vector<std::shared_ptr<ui::ViewController>>&, bool) {
  if (!finished || pages.viewControllers().empty()) return;
  auto* shown = dynamic_cast<DDPhotoViewController*>(pages.viewControllers().front().get());
  if (!shown) return;
  // The index is looked up from the page in front instead of being counted up or down, so it does
  // not depend on the swipe's direction.
  currentPage_ = indexOfViewController(*shown).value_or(0);
  pageControllerWillTransitionToViewControllers(currentPage_);
}
