#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/value.h"
#include "platform/ui/view.h"

namespace ui {

class Image;
class ImageView;
class Label;

struct BannerContent {
  std::string title;
  std::string detail;
  std::shared_ptr<Image> image;
  double seconds = 3;
  foundation::Value userInfo;
  // A tap on the banner; it hides afterwards either way.
  std::function<void(const foundation::Value& userInfo)> onTap;
};

// The in-app notification banner: a strip across the top of the key window with an image, a
// title and a detail line. It slides in (0.25 s), stays for its seconds and slides out; a new
// banner replaces the one on show. Main thread only.
class Banner : public View {
  FOUNDATION_CLASS(Banner)

 public:
  static constexpr double kHeight = 64;
  static constexpr double kSlideDuration = 0.25;

  explicit Banner(BannerContent content);
  void didInit() override;

  // Shows a banner on the key window; null when there is none.
  static std::shared_ptr<Banner> show(BannerContent content);
  // The banner on show, or null.
  static std::shared_ptr<Banner> current();

  const BannerContent& content() const { return content_; }
  void hide();
  void layoutSubviews() override;

 private:
  void onTap();

  BannerContent content_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> detailLabel_;
  bool hiding_ = false;
};

}  // namespace ui
