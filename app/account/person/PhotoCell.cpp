#include "app/account/person/PhotoCell.h"

#include <algorithm>

#include "platform/ui/nib.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

namespace {

constexpr double kCaptionWidth = 45;
constexpr double kCaptionFontSize = 15;

}  // namespace

void PhotoCell::registerLayout() {
  ui::Nib::registerLayout(kLayoutName, [] {
    auto cell = foundation::make<PhotoCell>(ui::TableViewCellStyle::Default, kIdentifier);
    const double width = ui::Screen::main().bounds().width();
    cell->setFrame({0, 0, width, kStripHeight});
    cell->contentView().setFrame(cell->bounds());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return ui::NibContents{{cell}, nullptr};
  });
}

void PhotoCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  auto strip = foundation::make<ui::View>(ui::Rect{15, 0, ui::Screen::main().bounds().width() - 50, kStripHeight});
  for (int tag = 1; tag <= kThumbnails; ++tag) {
    auto button = foundation::make<ui::Button>();
    button->setTag(tag);
    button->addTarget(weakSelf<PhotoCell>(), &PhotoCell::btnClicked, ui::ControlEvent::TouchUpInside);
    strip->addSubview(button);
  }
  auto caption = foundation::make<ui::Label>(ui::Rect{15, 0, kCaptionWidth, kStripHeight});
  caption->setText(kCaption);
  caption->setFont(ui::Font::system(kCaptionFontSize));
  caption->setHidden(true);
  contentView().addSubview(strip);
  contentView().addSubview(caption);
  viewImg_ = strip;
  labelAlbum_ = caption;
}

std::shared_ptr<ui::Button> PhotoCell::thumbnail(int tag) const {
  auto strip = viewImg_.lock();
  return strip ? std::dynamic_pointer_cast<ui::Button>(strip->viewWithTag(tag)) : nullptr;
}

void PhotoCell::fill(const std::vector<std::shared_ptr<AlbumImages>>& images, double stripX, double gap) {
  arrImg_ = images;
  auto strip = viewImg_.lock();
  if (!strip) return;
  const double width = ui::Screen::main().bounds().width();
  // Both strips end 35 pt before the right edge.
  const double stripWidth = width - stripX - 35;
  strip->setFrame({stripX, 0, stripWidth, kStripHeight});
  const double side = (stripWidth - 3 * gap) / kThumbnails;
  const size_t count = images.size();
  for (int i = 0; i < kThumbnails; ++i) {
    auto button = thumbnail(i + 1);
    if (!button) continue;
    button->setFrame({(side + gap) * i, (kStripHeight - side) / 2, side, side});
    button->setHidden(count < static_cast<size_t>(i + 1));
    if (static_cast<size_t>(i) < count) {
      ui::WebImage::setImage(*button, images[static_cast<size_t>(i)]->imageDetailPath(), ui::Image::named("logo"));
    }
  }
}

void PhotoCell::setImgArray(const std::vector<std::shared_ptr<AlbumImages>>& images) { fill(images, 15, 10); }

void PhotoCell::setUserSelf(const std::vector<std::shared_ptr<AlbumImages>>& images) {
  fill(images, 60, 5);
  if (auto caption = labelAlbum_.lock()) caption->setHidden(false);
}

void PhotoCell::setUpLine() {
  if (!imgLine_) {
    imgLine_ = foundation::make<ui::ImageView>(ui::Rect{15, 99.5, ui::Screen::main().bounds().width(), 0.5});
    imgLine_->setImage(ui::Image::named("icon_line"));
  }
  contentView().addSubview(imgLine_);
  contentView().bringSubviewToFront(imgLine_.get());
}

void PhotoCell::btnClicked(ui::Button& button) {
  auto screen = weakVC_.lock();
  if (!screen || arrImg_.empty()) return;
  BaseViewController::PhotoDic photos;
  for (size_t i = 0; i < arrImg_.size(); ++i) {
    photos.imageURLs.push_back(arrImg_[i]->imageDetailPath());
    photos.imageViews.push_back(thumbnail(static_cast<int>(std::min<size_t>(i + 1, kThumbnails))));
  }
  photos.currentIndex = button.tag() - 1;
  screen->showImgWithDic(photos);
}
