/*
 * Puts a picture in a scroll view of its own and moves or stretches that scroll view as the table
 * reports its offset. didInit creates both, so the other methods must come after it. The bottom
 * view is a sibling of the scroll view, so it stays in place while the picture moves.
 */
#include "app/shell/views/ParallaxHeaderView.h"

#include <cmath>

#include "platform/ui/screen.h"

ParallaxHeaderView::ParallaxHeaderView(ui::Size size, std::shared_ptr<ui::Image> image)
    : ui::View(ui::Rect{0, 0, size.width, size.height}), sizeOld_(size), headerImage_(std::move(image)) {}

void ParallaxHeaderView::didInit() {
  ui::View::didInit();
  const double screenWidth = ui::Screen::main().bounds().width();
  imageScrollView_ = foundation::make<ui::ScrollView>(ui::Rect{0, 0, screenWidth, sizeOld_.height});
  imageView_ = foundation::make<ui::ImageView>(imageScrollView_->bounds());
  // The flexible size makes the image view follow the scroll view when that is stretched, and
  // aspect fill then enlarges the picture without leaving gaps.
  imageView_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin |
                                  ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin |
                                  ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  imageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  imageView_->setClipsToBounds(true);
  imageView_->setImage(headerImage_);
  imageScrollView_->addSubview(imageView_);
  addSubview(imageScrollView_);
}

void ParallaxHeaderView::addBottomViews(std::shared_ptr<ui::View> view, double padding) {
  bottomView_ = std::move(view);
  ui::Rect frame = bottomView_->frame();
  // With a picture 300 high, a padding of 40 and a view 100 high, the view spans 260 to 360 and
  // the header becomes 358 high.
  frame.origin.y = sizeOld_.height - padding;
  bottomView_->setFrame(frame);
  addSubview(bottomView_);
  setFrame({0, 0, ui::Screen::main().bounds().width(), frame.maxY() - 2});
}

void ParallaxHeaderView::layoutHeaderViewForScrollViewOffset(ui::Point offset) {
  if (offset.y > 0) {
    ui::Rect frame = imageScrollView_->frame();
    // At an offset of 100 the header has gone up 100 and the picture is set 50 lower inside it, so
    // it appears to rise 50. Clipping hides what would hang below the header.
    frame.origin.y = offset.y * 0.5;
    imageScrollView_->setFrame(frame);
    setClipsToBounds(true);
    return;
  }
  // The offset is zero or negative here. At -40 the picture starts at -40 and is 40 taller than
  // the header, so their lower edges stay together; clipping must be off for the upper part to
  // show. At 0 it covers the header exactly.
  const double pull = std::fabs(offset.y);
  imageScrollView_->setFrame({0, -pull, frame().width(), frame().height() + pull});
  setClipsToBounds(false);
}

void ParallaxHeaderView::setHeaderImage(std::shared_ptr<ui::Image> image) {
  headerImage_ = std::move(image);
  imageView_->setImage(headerImage_);
}
