#pragma once

#include <memory>

#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

// The stretchy header of a profile table: a picture that slides up at half speed when the table
// is pushed up and grows upward into the pulled-down space, with a view sitting on its lower
// edge. The owning screen makes it the table's header and reports the table's vertical offset
// from its scroll callback. Main thread only.
class ParallaxHeaderView : public ui::View {
  FOUNDATION_CLASS(ParallaxHeaderView)

 public:
  // initWithScroSize:Image:
  ParallaxHeaderView(ui::Size size, std::shared_ptr<ui::Image> image);
  void didInit() override;

  // Puts the view on the picture's lower edge, overlapping it by `padding`, and makes the
  // header end 2 points above the view's bottom.
  void addBottomViews(std::shared_ptr<ui::View> view, double padding);
  void layoutHeaderViewForScrollViewOffset(ui::Point offset);
  void setHeaderImage(std::shared_ptr<ui::Image> image);

  ui::Size sizeOld() const { return sizeOld_; }
  const std::shared_ptr<ui::Image>& headerImage() const { return headerImage_; }
  const std::shared_ptr<ui::ScrollView>& imageScrollView() const { return imageScrollView_; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::View>& bottomView() const { return bottomView_; }

 private:
  ui::Size sizeOld_;
  std::shared_ptr<ui::Image> headerImage_;
  std::shared_ptr<ui::ScrollView> imageScrollView_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::View> bottomView_;
};
