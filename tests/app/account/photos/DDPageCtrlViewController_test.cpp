/*
 * Drives the photo pager the way a user would: the fixture puts a plain screen in a navigation
 * stack, lays one thumbnail per address on it and asks it to open the pager. Opening starts a
 * flight from the thumbnail's frame, so tests that need the finished pager advance the harness
 * clock by about 0.6 s first. Pictures arrive when a test answers the pending fetch, which lets a
 * case run with an empty page, a real JPEG or a 404. Swipes, taps and device turns are then
 * simulated, and frames, counter text and notifications are compared with exact values for a 320 x
 * 568 view.
 */
#include "app/account/photos/DDPageCtrlViewController.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "app/account/photos/DDPhotoView.h"
#include "app/account/photos/DDPhotoViewController.h"
#include "platform/foundation/notification_center.h"
#include "platform/testing/harness.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/device.h"
#include "platform/ui/image_codec.h"
#include "platform/ui/navigation_controller.h"
#include "tests/app/shell/screen_fixture.h"

namespace {

using foundation::make;

// Encodes a real JPEG, because the answer passes through the same decoding as a downloaded photo
// and the page needs its true size for fitting.
std::string jpegOf(int width, int height) { return ui::ImageCodec::encodeJpeg(ui::Bitmap(width, height, ui::Color::red()), 0.9); }

// Numbering starts at 1 while page indexes start at 0, so page 0 loads p1.jpg and page 1 loads
// p2.jpg.
std::vector<std::string> photoAddresses(int count) {
  std::vector<std::string> urls;
  for (int i = 1; i <= count; ++i) urls.push_back("http://127.0.0.1:1/p" + std::to_string(i) + ".jpg");
  return urls;
}

// A screen in a navigation stack that opens the pager over itself.
class PhotoPagerTest : public Screens {
 protected:
  void SetUp() override {
    screen = make<BaseViewController>();
    stack = h.showInNavigation(screen);
    h.runUntilIdle();
  }

  // Opens at `index` from one thumbnail per page at (20 + 10 i, 100, 80, 40), showing the
  // pictures given (none: empty thumbnails).
  std::shared_ptr<DDPageCtrlViewController> open(std::vector<std::string> urls, int index,
                                                 std::vector<std::shared_ptr<ui::Image>> pictures = {}) {
    // The addresses are moved into the dictionary here, so the loop below must count
    // photos.imageURLs; urls is no longer usable.
    BaseViewController::PhotoDic photos{std::move(urls), index, {}};
    for (size_t i = 0; i < photos.imageURLs.size(); ++i) {
      auto thumbnail = make<ui::ImageView>(ui::Rect{20.0 + 10.0 * static_cast<double>(i), 100, 80, 40});
      // A list shorter than the addresses is allowed: the remaining thumbnails stay empty, which
      // is the case without a picture to fly.
      if (i < pictures.size()) thumbnail->setImage(pictures[i]);
      screen->view()->addSubview(thumbnail);
      photos.imageViews.push_back(thumbnail);
    }
    screen->showImgWithDic(photos);
    h.runUntilIdle();
    // Gives null if the screen holds no pager or one of another type.
    return std::dynamic_pointer_cast<DDPageCtrlViewController>(screen->pagePhotoController());
  }

  // Finds the photo view of the page on display. The page controller is asked anew on each call,
  // so call this again after a swipe; a pointer kept from before belongs to the old page.
  std::shared_ptr<DDPhotoView> shownPhoto(DDPageCtrlViewController& pager) {
    auto page = std::dynamic_pointer_cast<DDPhotoViewController>(pager.pages()->viewControllers().at(0));
    return page ? page->photoView() : nullptr;
  }

  // Answers the fetch of that address with a JPEG of that size.
  void answerPicture(const std::string& suffix, int width, int height) {
    auto call = h.http().expect(suffix);
    // A fatal assertion in a helper ends just the helper. The calling test goes on, so callers
    // that need the picture check photo->image() themselves.
    ASSERT_TRUE(call) << suffix;
    call.respond(200, {{"Content-Type", "image/jpeg"}}, jpegOf(width, height));
    h.runUntilIdle();
  }

  std::shared_ptr<BaseViewController> screen;
  std::shared_ptr<ui::NavigationController> stack;
};

TEST_F(PhotoPagerTest, OpensAtTheTappedPageAfterTheFlightAndCountsSwipes) {
  std::vector<std::shared_ptr<ui::Image>> pictures(5, ui::Image::filled(ui::Color::red(), {80, 40}));
  auto pager = open(photoAddresses(5), 2, pictures);
  EXPECT_EQ(pager->pagerView()->superview(), stack->view().get()) << "over the navigation bar";
  // Index 2 is the third thumbnail, at x = 20 + 10 * 2 = 40.
  EXPECT_EQ(pager->ori_frame(), "{{40, 100}, {80, 40}}");
  // The 80 x 40 picture grows by 320 / 80 = 4 to 320 x 160, and (568 - 160) / 2 = 204 centres it
  // vertically.
  EXPECT_EQ(pager->ori_imageView()->frame(), (ui::Rect{0, 204, 320, 160})) << "fitted and centred";
  EXPECT_EQ(pager->labelCurrent()->text(), "3/5");
  EXPECT_EQ(pager->labelCurrent()->alpha(), 0);
  EXPECT_EQ(pager->pageViewController()->view()->alpha(), 0);

  // The two steps, 0.59 and then 0.02, bracket the end of the flight: counter and pages are still
  // invisible before it and fully shown after it, when the flying picture disappears.
  h.advance(0.59);
  EXPECT_EQ(pager->labelCurrent()->alpha(), 0) << "still flying";
  h.advance(0.02);
  EXPECT_EQ(pager->labelCurrent()->alpha(), 1);
  EXPECT_EQ(pager->pageViewController()->view()->alpha(), 1);
  EXPECT_EQ(pager->ori_imageView()->alpha(), 0);
  EXPECT_EQ(pager->pageViewController()->view()->backgroundColor(), ui::Color::black());

  // From index 2 of five pages two forward swipes succeed, to 3 and 4, and a third has nowhere to
  // go.
  ASSERT_TRUE(pager->pages()->simulateSwipe(ui::PageViewNavigationDirection::Forward));
  EXPECT_EQ(pager->labelCurrent()->text(), "4/5");
  EXPECT_EQ(pager->currentPage(), 3u);
  EXPECT_EQ(pager->ori_frame(), "{{50, 100}, {80, 40}}") << "the flight back goes to the page shown";
  ASSERT_TRUE(pager->pages()->simulateSwipe(ui::PageViewNavigationDirection::Forward));
  EXPECT_FALSE(pager->pages()->simulateSwipe(ui::PageViewNavigationDirection::Forward)) << "the last page";
  EXPECT_EQ(pager->labelCurrent()->text(), "5/5");
}

TEST_F(PhotoPagerTest, WithoutPicturesTheWebPictureGrowsToTheWholeView) {
  auto pager = open(photoAddresses(2), 0);
  // An empty thumbnail gives no proportions to fit, so the flying view takes the full bounds
  // instead of a centred strip.
  EXPECT_EQ(pager->ori_imageView()->frame(), pager->pagerView()->bounds());
  EXPECT_TRUE(h.http().expect("p1.jpg")) << "the fly picture and the page load the address";
  h.advance(0.6);
  EXPECT_EQ(pager->ori_imageView()->alpha(), 0);
  EXPECT_EQ(pager->labelCurrent()->text(), "1/2");
}

TEST_F(PhotoPagerTest, DoubleTapZoomsFiveTimesAroundThePointAndBack) {
  auto pager = open(photoAddresses(1), 0);
  h.advance(0.6);
  answerPicture("p1.jpg", 100, 100);
  auto photo = shownPhoto(*pager);
  ASSERT_TRUE(photo && photo->image());
  const ui::Point middle = photo->bounds().center();
  ASSERT_TRUE(h.tapAt(photo, middle, 2));
  EXPECT_TRUE(photo->isZoomed());
  EXPECT_EQ(photo->zoomScale(), DDPhotoView::kMaximumZoomScale);
  // At scale 5 the tapped point (160, 284) lies at (800, 1420) in the content. Taking off half the
  // view, 160 and 284, leaves the offset (640, 1136).
  EXPECT_EQ(photo->contentOffset(), (ui::Point{640, 1136})) << "centred on the tap";
  EXPECT_TRUE(screen->isShow()) << "a double tap does not close";

  ASSERT_TRUE(h.tapAt(photo, photo->bounds().center(), 2));
  EXPECT_FALSE(photo->isZoomed());
  EXPECT_EQ(photo->zoomScale(), 1);

  h.tapAt(photo, photo->bounds().center(), 2);
  ASSERT_TRUE(photo->isZoomed());
  h.tap(photo);
  // The screen reports the pager as closed at once, while the view stays in the hierarchy until
  // the closing animation has run; hence the wait before looking at its superview.
  EXPECT_FALSE(screen->isShow()) << "a single tap on a zoomed photo closes the pager";
  h.advance(0.3);
  EXPECT_FALSE(pager->pagerView()->superview());
}

TEST_F(PhotoPagerTest, TapsAreAnnouncedWithThePointOnThePhoto) {
  auto pager = open(photoAddresses(1), 0);
  h.advance(0.6);
  answerPicture("p1.jpg", 100, 100);
  auto photo = shownPhoto(*pager);
  std::vector<foundation::Notification> singles;
  std::vector<foundation::Notification> doubles;
  auto& center = foundation::NotificationCenter::defaultCenter();
  // The handles are kept in locals declared after the two vectors. Locals die in reverse order, so
  // the vectors the callbacks write to outlive the handles.
  auto observedSingles = center.observe(kPhotoViewDidRecognizeSingleTapNotification,
                                        [&](const foundation::Notification& n) { singles.push_back(n); });
  auto observedDoubles = center.observe(kPhotoViewDidRecognizeDoubleTapNotification,
                                        [&](const foundation::Notification& n) { doubles.push_back(n); });
  h.tapAt(photo, {160, 284}, 2);
  ASSERT_EQ(doubles.size(), 1u);
  EXPECT_TRUE(singles.empty()) << "a double tap is not a single one";
  EXPECT_EQ(doubles[0].sender, photo);
  const auto tapOf = [](const foundation::Notification& n) {
    return std::dynamic_pointer_cast<ui::TapGestureRecognizer>(n.userObject(kTouchGestureKey));
  };
  ASSERT_TRUE(tapOf(doubles[0]));
  EXPECT_EQ(tapOf(doubles[0])->numberOfTapsRequired(), 2);
  // Zooms back out, since the single tap below is worked out for the photo at scale 1.
  h.tapAt(photo, photo->bounds().center(), 2);
  ASSERT_FALSE(photo->isZoomed());

  // The 100 x 100 photo shows as 320 x 320 from y 124.
  h.tapAt(photo, {80, 124 + 240});
  ASSERT_EQ(singles.size(), 1u);
  EXPECT_EQ(singles[0].sender, photo);
  // The location is a fraction of the drawn picture, not of the view: 80 / 320 = 0.25 across and
  // (364 - 124) / 320 = 0.75 down.
  EXPECT_EQ(singles[0].userInfo[kNormalizedTapLocationKey], (foundation::Value{{"x", 0.25}, {"y", 0.75}}));
  ASSERT_TRUE(tapOf(singles[0]));
  EXPECT_EQ(tapOf(singles[0])->numberOfTapsRequired(), 1);
  EXPECT_EQ(tapOf(singles[0])->view(), photo.get());
}

TEST_F(PhotoPagerTest, ThePagerTurnsWithTheDeviceAndItsPhotosFollow) {
  auto pager = open(photoAddresses(2), 1);
  h.advance(0.6);
  answerPicture("p2.jpg", 100, 100);
  auto photo = shownPhoto(*pager);
  // Taken before the turn as the reference: the pager swaps its width and height and rotates about
  // this point, which must not move.
  const ui::Point centre = pager->pagerView()->center();

  ui::Device::current().setOrientationForTest(ui::DeviceOrientation::LandscapeLeft);
  h.runUntilIdle();
  EXPECT_EQ(pager->pagerView()->bounds(), (ui::Rect{0, 0, 568, 320}));
  EXPECT_EQ(pager->pagerView()->center(), centre);
  EXPECT_EQ(pager->pagerView()->transform(), ui::AffineTransform::rotation(std::numbers::pi / 2));
  // The counter keeps its distance from the lower edge in both positions: 320 - 64 = 256 here and
  // 568 - 64 = 504 in portrait.
  EXPECT_EQ(pager->labelCurrent()->frame(), (ui::Rect{0, 256, 568, 44}));
  EXPECT_EQ(pager->labelCurrent()->text(), "2/2");
  EXPECT_EQ(photo->frame(), (ui::Rect{0, 0, 568, 320}));
  EXPECT_EQ(photo->imageView()->frame(), (ui::Rect{0, 0, 568, 320}));
  // The 100 x 100 photo now shows as 320 x 320 from x 124.
  EXPECT_EQ(photo->normalizedLocation({124 + 80, 240}), (ui::Point{0.25, 0.75}));

  ui::Device::current().setOrientationForTest(ui::DeviceOrientation::FaceUp);
  h.runUntilIdle();
  EXPECT_EQ(pager->pagerView()->bounds().size, (ui::Size{568, 320})) << "lying flat keeps the last turn";

  // The pager was opened on the second of two pages, so the untouched page lies in the reverse
  // direction. It is first shown after the turn and must not come up in portrait size.
  ASSERT_TRUE(pager->pages()->simulateSwipe(ui::PageViewNavigationDirection::Reverse));
  EXPECT_EQ(shownPhoto(*pager)->frame(), (ui::Rect{0, 0, 568, 320})) << "a new page takes the turned size";

  ui::Device::current().setOrientationForTest(ui::DeviceOrientation::Portrait);
  h.runUntilIdle();
  EXPECT_EQ(pager->pagerView()->bounds(), (ui::Rect{0, 0, 320, 568}));
  EXPECT_TRUE(pager->pagerView()->transform().isIdentity());
  EXPECT_EQ(pager->labelCurrent()->frame(), (ui::Rect{0, 504, 320, 44}));
  EXPECT_EQ(pager->labelCurrent()->text(), "1/2");
  EXPECT_EQ(shownPhoto(*pager)->frame(), (ui::Rect{0, 0, 320, 568}));
}

TEST_F(PhotoPagerTest, AnAddressWithBlanksLoadsEscapedAndAMissingPictureShowsTheLogo) {
  auto pager = open({"http://127.0.0.1:1/my photo.jpg"}, 0);
  auto photo = shownPhoto(*pager);
  // The view keeps the address as it was given; the blank turns into %20 in the request alone.
  EXPECT_EQ(photo->url(), "http://127.0.0.1:1/my photo.jpg");
  EXPECT_TRUE(photo->spinner()->isAnimating());
  auto call = h.http().expect("my%20photo.jpg");
  ASSERT_TRUE(call);
  call.respond(404);
  h.runUntilIdle();
  EXPECT_FALSE(photo->spinner()->isAnimating());
  ASSERT_TRUE(photo->image());
  EXPECT_EQ(photo->image()->name(), "logo");
}

TEST_F(PhotoPagerTest, TheSameAddressTwiceContinuesFromTheFirstOne) {
  const std::vector<std::string> urls{"http://127.0.0.1:1/a.jpg", "http://127.0.0.1:1/b.jpg", "http://127.0.0.1:1/a.jpg"};
  auto pager = open(urls, 2);
  h.advance(0.6);
  // Page 2 shares its address with page 0. The step forward counts from the first match, index 0,
  // and lands on index 1, which reads "2/3".
  ASSERT_TRUE(pager->pages()->simulateSwipe(ui::PageViewNavigationDirection::Forward));
  EXPECT_EQ(pager->labelCurrent()->text(), "2/3");
}

TEST_F(PhotoPagerTest, ALongPressDoesNothing) {
  auto pager = open(photoAddresses(1), 0);
  h.advance(0.6);
  auto photo = shownPhoto(*pager);
  for (const auto& recognizer : photo->gestureRecognizers()) {
    // The recognizer is fired directly, so the test does not depend on how long a press has to
    // last.
    if (dynamic_cast<ui::LongPressGestureRecognizer*>(recognizer.get())) recognizer->recognize(ui::Point{100, 100});
  }
  h.runUntilIdle();
  EXPECT_TRUE(screen->isShow());
  EXPECT_FALSE(photo->isZoomed());
}

}  // namespace
