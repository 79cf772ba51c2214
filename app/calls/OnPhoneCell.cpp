/*
 * Lays out and fills a row showing two users in a call, mirrored around the middle. The layout is
 * registered as a builder under a name, load makes a cell through it, and setDetails then fills
 * the cell. The picture and label members are created only by that builder, so setDetails must not
 * be called on a cell made directly.
 */
#include "app/calls/OnPhoneCell.h"

#include <string>

#include "app/calls/InCallMD.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/nib.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

namespace {

constexpr double kOnPhoneHeadSide = 50;
constexpr double kOnPhoneHeadCorner = 8;
constexpr double kOnPhoneNameWidth = 90;

std::shared_ptr<ui::ImageView> onPhoneHead(double x) {
  auto head = foundation::make<ui::ImageView>(
      ui::Rect{x, (OnPhoneCell::kRowHeight - kOnPhoneHeadSide) / 2, kOnPhoneHeadSide, kOnPhoneHeadSide});
  head->layer().setCornerRadius(kOnPhoneHeadCorner);
  // Without the clipping the picture would cover the rounded corners.
  head->layer().setMasksToBounds(true);
  return head;
}

std::shared_ptr<ui::Label> onPhoneName(double x, ui::TextAlignment alignment) {
  auto label = foundation::make<ui::Label>(ui::Rect{x, 0, kOnPhoneNameWidth, OnPhoneCell::kRowHeight});
  label->setFont(ui::Font::system(14));
  label->setTextColor(ui::Color::white());
  label->setTextAlignment(alignment);
  return label;
}

}  // namespace

void OnPhoneCell::registerLayout() {
  ui::Nib::registerLayout(kLayoutName, [] {
    // Read each time the builder runs, not at registration. At width 375 the heads start at 15 and
    // 310, and the names span 73 to 163 and 212 to 302.
    const double width = ui::Screen::main().bounds().width();
    auto cell = foundation::make<OnPhoneCell>(ui::Rect{0, 0, width, kRowHeight});
    cell->imgUser1_ = onPhoneHead(15);
    cell->labelUser1_ = onPhoneName(15 + kOnPhoneHeadSide + 8, ui::TextAlignment::Left);
    cell->imgUser2_ = onPhoneHead(width - 15 - kOnPhoneHeadSide);
    cell->labelUser2_ = onPhoneName(width - 15 - kOnPhoneHeadSide - 8 - kOnPhoneNameWidth, ui::TextAlignment::Right);
    for (const std::shared_ptr<ui::View>& part :
         {std::shared_ptr<ui::View>(cell->imgUser1_), std::shared_ptr<ui::View>(cell->labelUser1_),
          std::shared_ptr<ui::View>(cell->imgUser2_), std::shared_ptr<ui::View>(cell->labelUser2_)}) {
      cell->addSubview(part);
    }
    return ui::NibContents{{cell}, nullptr};
  });
}

std::shared_ptr<OnPhoneCell> OnPhoneCell::load() {
  const auto objects = ui::Nib::load(kLayoutName);
  // Null also when the first object of the layout is of another class; callers have to check.
  return objects.empty() ? nullptr : std::dynamic_pointer_cast<OnPhoneCell>(objects.front());
}

void OnPhoneCell::setDetails(const std::shared_ptr<InCallChatingList>& pair) {
  const auto placeholder = ui::Image::named("logo");
  // All four parts are written even without a pair, because rows are reused and would otherwise
  // keep showing the previous users.
  ui::WebImage::setImage(*imgUser1_, pair ? pair->fromUserHeadImage() : std::string(), placeholder);
  ui::WebImage::setImage(*imgUser2_, pair ? pair->toUserHeadImage() : std::string(), placeholder);
  labelUser1_->setText(pair ? pair->fromUserNickName() : std::string());
  labelUser2_->setText(pair ? pair->toUserNickName() : std::string());
}
