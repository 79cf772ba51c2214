#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/account/photos/DDPhotoViewController.h"
#include "app/shell/screens/BaseViewController.h"
#include "platform/ui/device.h"
#include "platform/ui/page_view_controller.h"

// What one page of a photo pager shows: a web address, a photo of the library or a picture
// (anything else gives an empty page).
using PageContent = std::variant<std::monostate, std::string, std::shared_ptr<ui::Asset>, std::shared_ptr<ui::Image>>;

// The base of the photo pagers: one photo per page, swiped sideways. It reports the page shown
// after each swipe and the photo views' taps to its subclasses; it hears the taps of every
// photo view alive. Main thread only.
class DDPhotoPageViewController : public BaseViewController,
                                  public ui::PageViewControllerDataSource,
                                  public ui::PageViewControllerDelegate {
  FOUNDATION_CLASS(DDPhotoPageViewController)

 public:
  void didInit() override;
  ~DDPhotoPageViewController() override;
  void viewDidLoad() override;
  ui::InterfaceOrientationMask supportedInterfaceOrientations() const override {
    return ui::InterfaceOrientationMask::All;
  }

  // Keeps a copy of the contents and builds the pages at currentPage.
  void setImageUrls(std::vector<PageContent> contents);
  void setCurrentPage(std::size_t page) { currentPage_ = page; }
  std::size_t currentPage() const { return currentPage_; }
  const std::vector<PageContent>& pageContent() const { return pageContent_; }
  const std::shared_ptr<ui::PageViewController>& pages() const { return pageViewController_; }

  // A new page for that index; null past the contents.
  std::shared_ptr<DDPhotoViewController> viewControllerAtIndex(std::size_t index) const;
  // The index of the first content equal to what the page shows; 0 when it shows nothing.
  std::optional<std::size_t> indexOfViewController(DDPhotoViewController& page) const;

  std::shared_ptr<ui::ViewController> viewControllerBefore(ui::PageViewController&, ui::ViewController& page) override;
  std::shared_ptr<ui::ViewController> viewControllerAfter(ui::PageViewController&, ui::ViewController& page) override;
  void didFinishAnimating(ui::PageViewController&, bool finished,
                          const std::vector<std::shared_ptr<ui::ViewController>>& previous, bool completed) override;

 protected:
  // Puts the page of currentPage up, and the pages into this view.
  virtual void createContentPages();
  // After every swipe that settles, with the index of the page now shown.
  virtual void pageControllerWillTransitionToViewControllers(std::size_t /*index*/) {}
  virtual void didRecognizeSingleTapWithNotification(const foundation::Notification& /*notification*/) {}
  virtual void didRecognizeDoubleTapWithNotification(const foundation::Notification& /*notification*/) {}
  // While this screen turns with the device, once its view has its new size.
  virtual void willAnimateRotation() {}
  // Adds the pages as a child and their view to this view (once).
  void addPages();
  // Turns this screen to the device's orientation when it allows it (the app stays upright):
  // its view takes the turned screen's size, is laid out again, then the shown pages lay their
  // photos out again.
  void deviceOrientationDidChange();
  ui::DeviceOrientation interfaceOrientation() const { return interfaceOrientation_; }
  // The screen's size as this screen is turned.
  ui::Size turnedScreenSize() const;

  std::shared_ptr<ui::PageViewController> pageViewController_;
  std::vector<PageContent> pageContent_;
  std::size_t currentPage_ = 0;

 private:
  ui::DeviceOrientation interfaceOrientation_ = ui::DeviceOrientation::Portrait;

  void beginObservations();
};
