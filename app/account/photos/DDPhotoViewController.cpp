/*
 * Wraps one photo view as a page. The setters and getters reach it through photoView(), which
 * loads the page's view first, so a page can be filled before it is shown.
 */
#include "app/account/photos/DDPhotoViewController.h"

#include <utility>

void DDPhotoViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::clear());
  const ui::Rect area = view()->bounds();
  photoView_ = foundation::make<DDPhotoView>(area);
  // Content no larger than the view leaves nothing to scroll at scale 1, so sideways drags are
  // left to the pager.
  photoView_->setContentSize(area.size);
  photoView_->setBackgroundColor(ui::Color::clear());
  view()->addSubview(photoView_);
}

void DDPhotoViewController::layoutPhotoView() {
  // A page whose view has not loaded needs nothing; viewDidLoad will take the current size.
  if (!photoView_) return;
  const ui::Rect area = view()->bounds();
  photoView_->setFrame(area);
  photoView_->setContentSize(area.size);
  photoView_->setNeedsLayout();
  photoView_->layoutIfNeeded();
}

const std::shared_ptr<DDPhotoView>& DDPhotoViewController::photoView() {
  // Called for its side effect: loading the view runs viewDidLoad, which creates photoView_.
  view();
  return photoView_;
}

void DDPhotoViewController::setImage(std::shared_ptr<ui::Image> image) { photoView()->setImage(std::move(image)); }

void DDPhotoViewController::setAlssetImage(std::shared_ptr<ui::Asset> asset) {
  // The asset is kept because the pager identifies a library page by it.
  alAsset_ = std::move(asset);
  auto picture = alAsset_ ? alAsset_->fullScreenImage() : nullptr;
  // The library's full-screen pictures are made for the 2x screen.
  if (picture) picture = foundation::make<ui::Image>(ui::Size{picture->size().width / 2, picture->size().height / 2}, 2.0,
                                                     picture->pixels());
  photoView()->setImage(std::move(picture));
}

void DDPhotoViewController::setImageWithUrl(const std::string& url) { photoView()->setImageWithUrl(url); }

std::shared_ptr<ui::Image> DDPhotoViewController::image() { return photoView()->image(); }

std::string DDPhotoViewController::url() { return photoView()->url(); }
