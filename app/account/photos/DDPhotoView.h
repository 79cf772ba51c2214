#pragma once

#include <memory>
#include <string>

#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"

inline constexpr const char* kPhotoViewDidRecognizeDoubleTapNotification = "PhotoViewDidRecognizeDoubleTapNotification";
// User-info key of both tap notices: the tap point with the photo spanning 0...1 on both axes,
// as {"x", "y"}.
inline constexpr const char* kNormalizedTapLocationKey = "normalizedTapLocation";
// User-object key of both tap notices: the tap recogniser.
inline constexpr const char* kTouchGestureKey = "touchGesture";

// One zoomable photo of the photo pagers: shows a picture or a web picture aspect-fit, zooms up
// to 5x around a double tap and back on the next, and announces single taps
// ("PhotoViewDidRecognizeSingleTapNotification") and double taps to every pager alive. The
// photo view is the notices' sender. Main thread only.
class DDPhotoView : public ui::ScrollView, public ui::ScrollViewDelegate {
  FOUNDATION_CLASS(DDPhotoView)

 public:
  static constexpr double kMaximumZoomScale = 5;
  static constexpr double kFadeInDuration = 0.1;
  static constexpr double kSpinnerSide = 30;

  using ui::ScrollView::ScrollView;
  void didInit() override;

  void layoutSubviews() override;

  void setImage(std::shared_ptr<ui::Image> image);
  // Ignored when empty; blanks go as "%20". A picture that does not come shows "logo".
  void setImageWithUrl(const std::string& url);
  const std::string& url() const { return imageUrl_; }
  std::shared_ptr<ui::Image> image() const { return imageView_ ? imageView_->image() : nullptr; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& spinner() const { return spinner_; }
  bool isZoomed() const { return zoomScale() != minimumZoomScale(); }

  std::shared_ptr<ui::View> viewForZooming(ui::ScrollView&) override;

  // Where a tap at `point` (this view's coordinates) lies on the photo, 0...1 across it.
  ui::Point normalizedLocation(ui::Point point) const;

 private:
  void didRecognizeSingleTap(ui::GestureRecognizer& gesture);
  void didRecognizeDoubleTap(ui::GestureRecognizer& gesture);
  void postTap(const char* name, ui::GestureRecognizer& gesture);

  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::ActivityIndicatorView> spinner_;
  std::string imageUrl_;
};
