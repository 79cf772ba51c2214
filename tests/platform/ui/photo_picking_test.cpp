#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/harness.h"
#include "platform/ui/asset_picker_controller.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_codec.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/media_library.h"
#include "platform/ui/page_view_controller.h"
#include "platform/ui/scroll_view.h"

namespace {

using foundation::make;

std::string writeJpeg(const testkit::Harness& h, const std::string& name, int width, int height) {
  const std::string path = h.sandboxRoot() + "/" + name;
  std::ofstream(path, std::ios::binary) << ui::ImageCodec::encodeJpeg(ui::Bitmap(width, height, ui::Color::red()), 0.9);
  return path;
}

class Picked : public ui::AssetPickerControllerDelegate, public ui::ImagePickerControllerDelegate {
 public:
  void didFinishPickingAssets(ui::AssetPickerController&, const std::vector<std::shared_ptr<ui::Asset>>& chosen) override {
    assets = chosen;
  }
  void didFinishPickingMedia(ui::ImagePickerController&, const ui::PickedMedia& media) override { photos.push_back(media); }
  std::vector<std::shared_ptr<ui::Asset>> assets;
  std::vector<ui::PickedMedia> photos;
};

TEST(PhotoPicking, TheLibraryPickerTakesAtMostItsMaximumInTheOrderChosen) {
  testkit::Harness h;
  auto library = ui::MediaLibrary::shared();
  library->setPhotoFiles({writeJpeg(h, "a.jpg", 8, 6), writeJpeg(h, "b.jpg", 4, 4), h.sandboxRoot() + "/missing.jpg"});
  auto screen = make<ui::ViewController>();
  h.show(screen);
  auto picker = make<ui::AssetPickerController>();
  auto picked = std::make_shared<Picked>();
  picker->setDelegate(picked);
  picker->setMaximumNumberOfSelection(2);
  screen->presentViewController(picker, false);
  EXPECT_FALSE(picker->choose({0, 1, 2})) << "three of two";
  EXPECT_FALSE(picker->choose({5})) << "not in the library";
  EXPECT_TRUE(picked->assets.empty());
  ASSERT_TRUE(picker->choose({1, 0}));
  h.advance(ui::ViewController::kPresentDuration);
  EXPECT_FALSE(screen->presentedViewController()) << "the picker dismissed itself";
  ASSERT_EQ(picked->assets.size(), 2u);
  EXPECT_EQ(picked->assets[0]->fullScreenImage()->size(), (ui::Size{4, 4}));
  EXPECT_EQ(picked->assets[1]->fullScreenImage()->size(), (ui::Size{8, 6}));
  EXPECT_FALSE(library->photos()[2]->fullScreenImage()) << "a file that does not decode";
  picker->setAssetsFilter(ui::AssetsFilter::AllVideos);
  EXPECT_TRUE(picker->assets().empty());
}

TEST(PhotoPicking, TheCameraTakesItsQueuedPhotosWithTheirOrientation) {
  testkit::Harness h;
  auto library = ui::MediaLibrary::shared();
  EXPECT_TRUE(ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera));
  auto camera = make<ui::ImagePickerController>();
  auto picked = std::make_shared<Picked>();
  camera->setDelegate(picked);
  EXPECT_FALSE(camera->takePicture()) << "nothing queued";
  library->queueCameraPhoto(writeJpeg(h, "shot.jpg", 8, 6), ui::ImageOrientation::Left);
  ASSERT_TRUE(camera->takePicture());
  ASSERT_EQ(picked->photos.size(), 1u);
  EXPECT_EQ(picked->photos[0].mediaType, ui::kMediaTypeImage);
  const auto& photo = picked->photos[0].originalImage;
  EXPECT_EQ(photo->imageOrientation(), ui::ImageOrientation::Left);
  EXPECT_EQ(photo->size(), (ui::Size{6, 8})) << "shown turned";
  EXPECT_EQ(photo->pixels()->width, 8) << "the pixels as stored";
  EXPECT_EQ(photo->withOrientation(ui::ImageOrientation::Up)->size(), (ui::Size{8, 6}));
  library->setCameraAvailable(false);
  EXPECT_FALSE(ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera));
}

// Zooms its one subview.
class Zooming : public ui::ScrollViewDelegate {
 public:
  std::shared_ptr<ui::View> viewForZooming(ui::ScrollView&) override { return content; }
  std::shared_ptr<ui::View> content;
};

TEST(PhotoPicking, ZoomingToARectangleIsHeldWithinTheScaleLimits) {
  testkit::Harness h;
  auto scroll = make<ui::ScrollView>(ui::Rect{0, 0, 100, 200});
  auto zooming = std::make_shared<Zooming>();
  zooming->content = make<ui::View>(ui::Rect{0, 0, 100, 200});
  scroll->addSubview(zooming->content);
  scroll->setDelegate(zooming);
  scroll->setMaximumZoomScale(4);
  scroll->zoomToRect({40, 80, 10, 20}, true);
  EXPECT_EQ(scroll->zoomScale(), 4) << "ten times asked, four allowed";
  EXPECT_EQ(scroll->contentSize(), (ui::Size{400, 800}));
  EXPECT_EQ(zooming->content->frame(), (ui::Rect{0, 0, 400, 800}));
  EXPECT_EQ(scroll->contentOffset(), (ui::Point{130, 260})) << "centred on the rectangle";
  scroll->zoomToRect(scroll->bounds(), true);
  EXPECT_EQ(scroll->zoomScale(), 1);
  EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 0}));
  scroll->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>());
  scroll->setZoomScale(3);
  EXPECT_EQ(scroll->zoomScale(), 1) << "nothing to zoom";
}

// Pages numbered 0...2.
class Numbers : public ui::PageViewControllerDataSource, public ui::PageViewControllerDelegate {
 public:
  std::shared_ptr<ui::ViewController> page(int number) {
    if (number < 0 || number > 2) return nullptr;
    auto controller = make<ui::ViewController>();
    controller->setTitle(std::to_string(number));
    return controller;
  }
  std::shared_ptr<ui::ViewController> viewControllerBefore(ui::PageViewController&, ui::ViewController& shown) override {
    return page(std::stoi(shown.title()) - 1);
  }
  std::shared_ptr<ui::ViewController> viewControllerAfter(ui::PageViewController&, ui::ViewController& shown) override {
    return page(std::stoi(shown.title()) + 1);
  }
  void didFinishAnimating(ui::PageViewController& pages, bool, const std::vector<std::shared_ptr<ui::ViewController>>&,
                          bool completed) override {
    if (completed) settled.push_back(pages.viewControllers().at(0)->title());
  }
  std::vector<std::string> settled;
};

TEST(PhotoPicking, PagesSwipeToTheirNeighboursAndStopAtTheEnds) {
  testkit::Harness h;
  auto pages = make<ui::PageViewController>(ui::PageViewTransitionStyle::Scroll);
  auto numbers = std::make_shared<Numbers>();
  pages->setDataSource(numbers);
  pages->setDelegate(numbers);
  h.show(pages);
  pages->setViewControllers({numbers->page(1)}, ui::PageViewNavigationDirection::Forward, false);
  EXPECT_EQ(pages->childViewControllers().size(), 1u);
  EXPECT_TRUE(pages->simulateSwipe(ui::PageViewNavigationDirection::Forward));
  EXPECT_FALSE(pages->simulateSwipe(ui::PageViewNavigationDirection::Forward));
  EXPECT_TRUE(pages->simulateSwipe(ui::PageViewNavigationDirection::Reverse));
  EXPECT_TRUE(pages->simulateSwipe(ui::PageViewNavigationDirection::Reverse));
  EXPECT_FALSE(pages->simulateSwipe(ui::PageViewNavigationDirection::Reverse));
  EXPECT_EQ(numbers->settled, (std::vector<std::string>{"2", "1", "0"}));
  EXPECT_EQ(pages->childViewControllers().size(), 1u) << "only the page shown is kept";
  EXPECT_EQ(pages->viewControllers().at(0)->view()->superview(), pages->view().get());
}

TEST(PhotoPicking, TapsReachTheRecognizerOfTheirCount) {
  testkit::Harness h;
  auto screen = make<ui::ViewController>();
  h.show(screen);
  auto view = make<ui::View>(ui::Rect{0, 0, 100, 100});
  screen->view()->addSubview(view);
  std::vector<std::string> heard;
  auto doubleTap = make<ui::TapGestureRecognizer>();
  doubleTap->setNumberOfTapsRequired(2);
  doubleTap->addAction([&](ui::GestureRecognizer& g) {
    const ui::Point at = g.locationIn(view.get());
    heard.push_back("double " + std::to_string(static_cast<int>(at.x)));
  });
  auto singleTap = make<ui::TapGestureRecognizer>();
  singleTap->addAction([&](ui::GestureRecognizer&) { heard.push_back("single"); });
  singleTap->requireToFail(doubleTap);
  view->addGestureRecognizer(singleTap);
  view->addGestureRecognizer(doubleTap);
  h.tap(view);
  h.tapAt(view, {10, 20}, 2);
  EXPECT_EQ(heard, (std::vector<std::string>{"single", "double 10"}));
}

}  // namespace
