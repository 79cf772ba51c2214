/*
 * Fills one table row whose look is chosen by its title text, and reshapes the same views when the
 * cell is reused. setTitle comes first: it sets texts, visibility and the title's frame, and
 * setLevelWithLevel and setListCertImg place their badge by that frame. Those two create their
 * view on first use and keep it for later calls.
 */
#include "app/account/profile/CenterSelfCell.h"

#include <algorithm>

#include "app/shell/AppGeneral.h"
#include "app/shell/models/UserModel.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

namespace {

constexpr double kCentreDetailFont = 14;
constexpr double kCentreRowHeight = 45;

}  // namespace

CenterSelfCell::CenterSelfCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {}

void CenterSelfCell::didInit() {
  ui::TableViewCell::didInit();
  labelTitle_ = foundation::make<ui::Label>(ui::Rect{});
  labelTitle_->setFont(ui::Font::system(15));
  labelDetails_ = foundation::make<ui::Label>(ui::Rect{});
  labelDetails_->setFont(ui::Font::system(kCentreDetailFont));
  labelDetails_->setNumberOfLines(0);
  labelDetails_->setTextColor(ui::Color::hex("b6b6b6"));
  imgHead_ = foundation::make<ui::ImageView>(ui::Rect{ui::Screen::main().bounds().width() - 100, 10, 60, 60});
  imgHead_->layer().setCornerRadius(6);
  // Without clipping, the rounded corners of the layer would not cut the image.
  imgHead_->setClipsToBounds(true);
  contentView().addSubview(labelTitle_);
  contentView().addSubview(labelDetails_);
  contentView().addSubview(imgHead_);
}

void CenterSelfCell::setTitle(const std::string& title, const std::string& details, const std::string& headUrl) {
  const double width = ui::Screen::main().bounds().width();
  labelTitle_->setText(title);
  labelDetails_->setText(details);
  // Set anew on each call, since a reused cell may still be left-aligned from the topics case
  // below.
  labelDetails_->setTextAlignment(ui::TextAlignment::Right);
  if (title == "头像") {
    imgHead_->setHidden(false);
    labelDetails_->setHidden(true);
    labelTitle_->setFrame({15, 0, 80, 80});
    ui::WebImage::setImage(*imgHead_, headUrl, ui::Image::named("logo"));
    return;
  }
  imgHead_->setHidden(true);
  if (title == "语音签名") {
    labelDetails_->setHidden(true);
    labelTitle_->setFrame({15, 0, 80, 70});
    return;
  }
  labelDetails_->setHidden(false);
  labelTitle_->setFrame({15, 0, 80, kCentreRowHeight});
  const double line = ui::Font::system(kCentreDetailFont).lineHeight();
  const double detailWidth = width - 130;
  const double height = std::max(line, AppGeneral::sizeAutoline(details, kCentreDetailFont, detailWidth));
  // Only the first line is centred in the row; further lines grow downwards. On a 375 wide screen
  // the text is 245 wide and runs from 95 to 340.
  labelDetails_->setFrame({95, (kCentreRowHeight - line) / 2, detailWidth, height});
  if (title == "兴趣话题" && AppGeneral::getTextWidth(details, kCentreDetailFont) > detailWidth) {
    labelDetails_->setTextAlignment(ui::TextAlignment::Left);
  }
}

void CenterSelfCell::setLevelWithLevel(std::int64_t level) {
  if (!charmView_) {
    charmView_ = foundation::make<CharmView>(
        ui::Rect{labelTitle_->frame().maxX(), labelTitle_->frame().midY() - 12, 60, 25});
    contentView().addSubview(charmView_);
  }
  charmView_->setFont(15, level);
  auto frame = charmView_->frame();
  // The x given at creation is replaced here, after setFont, so the badge ends 15 from the right
  // edge with the width it has by then: 375 - 15 - 60 = 300.
  frame.origin.x = ui::Screen::main().bounds().width() - 15 - frame.width();
  charmView_->setFrame(frame);
}

void CenterSelfCell::setListCertImg(std::int64_t state) {
  if (!imgCert_) {
    imgCert_ = foundation::make<ui::ImageView>(ui::Rect{});
    contentView().addSubview(imgCert_);
  }
  contentView().bringSubviewToFront(imgCert_.get());
  const char* name = state == 1 ? "authentication_yes" : state == 2 ? "examine" : "authentication_no";
  auto image = ui::Image::named(name);
  imgCert_->setImage(image);
  // A missing image gives a zero size instead of a read through a null pointer.
  const ui::Size size = image ? image->size() : ui::Size{};
  // The gap follows the shared user's state, not the argument: an image 16 wide on a 375 wide
  // screen starts at 339 or at 329.
  const double rightGap = UserModel::sharedInstance()->isAuthened() == 1 ? 20 : 30;
  imgCert_->setFrame({ui::Screen::main().bounds().width() - rightGap - size.width,
                      labelTitle_->frame().midY() - size.height / 2, size.width, size.height});
}
