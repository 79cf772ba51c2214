/*
 * Shows one photo in a scroll view that zooms from 1x to 5x, and posts its taps to the
 * notification centre. A picture comes in directly or from the web and lands in one image view,
 * which layoutSubviews keeps filling or centred. Zooming needs a picture; taps are posted with or
 * without one, carrying their place on the photo.
 */
#include "app/account/photos/DDPhotoView.h"

#include "app/shell/screens/BaseViewController.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/text.h"
#include "platform/ui/web_image.h"

void DDPhotoView::didInit() {
  ui::ScrollView::didInit();
  setDelegate(weakSelf<DDPhotoView>());
  setBouncesZoom(true);
  imageView_ = foundation::make<ui::ImageView>(bounds());
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  imageView_->setClipsToBounds(false);
  setClipsToBounds(false);
  addSubview(imageView_);
  setMaximumZoomScale(kMaximumZoomScale);
  setMinimumZoomScale(1);
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  setBackgroundColor(ui::Color::clear());
  setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

  auto doubleTap = foundation::make<ui::TapGestureRecognizer>();
  doubleTap->setNumberOfTapsRequired(2);
  doubleTap->addTarget(weakSelf<DDPhotoView>(), &DDPhotoView::didRecognizeDoubleTap);
  auto singleTap = foundation::make<ui::TapGestureRecognizer>();
  singleTap->addTarget(weakSelf<DDPhotoView>(), &DDPhotoView::didRecognizeSingleTap);
  // Without this the first tap of a double tap would be announced as a single tap too. The price
  // is that a single tap is reported only after the wait for a second one has run out.
  singleTap->requireToFail(doubleTap);
  // A long press is recognised so that it does not pass on as a tap; it does nothing.
  auto longPress = foundation::make<ui::LongPressGestureRecognizer>();
  addGestureRecognizer(singleTap);
  addGestureRecognizer(doubleTap);
  addGestureRecognizer(longPress);
}

void DDPhotoView::layoutSubviews() {
  ui::ScrollView::layoutSubviews();
  if (!transform().isIdentity()) setTransform(ui::AffineTransform::identity());
  const ui::Rect area = bounds();
  // At rest the image view simply fills this view. Any scale other than 1 skips this, including
  // one below 1 while a pinch bounces: at 0.8 a 320 wide view holds 256, so x is 32 and the centre
  // 160. A photo larger than the view gets x = 0 and starts at the left edge.
  if (!isZoomed() && imageView_->frame() != area) {
    imageView_->setFrame(area);
    return;
  }
  // Moved by its centre: the frame of a zoomed view includes its scale.
  const ui::Size size = imageView_->frame().size;
  const double x = size.width < area.width() ? (area.width() - size.width) / 2 : 0;
  const double y = size.height < area.height() ? (area.height() - size.height) / 2 : 0;
  imageView_->setCenter({x + size.width / 2, y + size.height / 2});
}

void DDPhotoView::setImage(std::shared_ptr<ui::Image> image) {
  imageView_->setAlpha(0);
  // The animation captures the image view itself, so it does not depend on this view.
  auto shown = imageView_;
  ui::View::animate(kFadeInDuration, 0, ui::AnimationOptions::CurveEaseIn, [shown] { shown->setAlpha(1); });
  imageView_->setImage(std::move(image));
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
}

void DDPhotoView::setImageWithUrl(const std::string& url) {
  if (url.empty()) return;
  // The address is kept as given, blanks included, because the pager finds a page by comparing
  // url() with its contents. Only the copy used for loading is escaped: "a b.jpg" is fetched as
  // "a%20b.jpg".
  imageUrl_ = url;
  const std::string address = foundation::text::replaceAll(url, " ", "%20");
  if (!spinner_) {
    spinner_ = foundation::make<ui::ActivityIndicatorView>(ui::Rect{0, 0, kSpinnerSide, kSpinnerSide},
                                                           ui::ActivityIndicatorStyle::White);
    spinner_->setHidesWhenStopped(true);
  }
  spinner_->setCenter(bounds().center());
  addSubview(spinner_);
  spinner_->startAnimating();
  // Loading can outlast the page, so the completion must not keep this view alive.
  std::weak_ptr<DDPhotoView> weak = weakSelf<DDPhotoView>();
  ui::WebImage::setImage(*imageView_, address, nullptr, [weak](const std::shared_ptr<ui::Image>& image) {
    auto view = weak.lock();
    if (!view) return;
    view->spinner_->stopAnimating();
    if (!image) view->imageView_->setImage(ui::Image::named("logo"));
  });
}

std::shared_ptr<ui::View> DDPhotoView::viewForZooming(ui::ScrollView&) {
  // Null turns zooming off until there is a picture.
  return imageView_->image() ? imageView_ : nullptr;
}

// Takes the tap's offset from the aspect-fit photo's corner and divides it by the photo's size. A
// 640 x 480 picture in a 320 x 480 view at origin 0 covers 320 x 240 from y = 120, so a tap at
// (160, 180) gives (0.5, 0.25). Taps on the empty bars fall outside 0...1, and without a picture
// the result is (0, 0) instead of a division by zero.
ui::Point DDPhotoView::normalizedLocation(ui::Point point) const {
  const auto& image = imageView_->image();
  const ui::Rect photo =
      image ? ui::ImageView::placement(ui::ContentMode::ScaleAspectFit, image->size(), imageView_->frame()) : ui::Rect{};
  const ui::Point origin = frame().origin;
  const double x = photo.width() > 0 ? (point.x - (photo.minX() - origin.x)) / photo.width() : 0;
  const double y = photo.height() > 0 ? (point.y - (photo.minY() - origin.y)) / photo.height() : 0;
  return {x, y};
}

void DDPhotoView::postTap(const char* name, ui::GestureRecognizer& gesture) {
  const ui::Point where = normalizedLocation(gesture.locationIn(this));
  foundation::NotificationCenter::defaultCenter().post(foundation::Notification{
      name, {}, self<DDPhotoView>(), foundation::Value{{kNormalizedTapLocationKey, {{"x", where.x}, {"y", where.y}}}},
      {{kTouchGestureKey, gesture.shared_from_this()}}});
}

void DDPhotoView::didRecognizeSingleTap(ui::GestureRecognizer& gesture) {
  postTap(kPhotoViewDidRecognizeSingleTapNotification, gesture);
}

void DDPhotoView::didRecognizeDoubleTap(ui::GestureRecognizer& gesture) {
  // Handlers of the notice may drop the page, so the view holds itself until the method ends.
  auto keepAlive = self<DDPhotoView>();
  if (imageView_->image()) {
    if (isZoomed()) {
      // A rectangle as large as the view fits at scale 1, which undoes the zoom.
      zoomToRect(bounds(), true);
    } else {
      const ui::Point centre = gesture.locationIn(imageView_.get());
      // A fifth of the view on each side fills it at 5x: in a 320 x 480 view, a tap at (100, 200)
      // zooms to 64 x 96 from (68, 152).
      const ui::Size size{frame().width() / kMaximumZoomScale, frame().height() / kMaximumZoomScale};
      zoomToRect({centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height}, true);
    }
  }
  postTap(kPhotoViewDidRecognizeDoubleTapNotification, gesture);
}
