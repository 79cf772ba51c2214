/*
 * Builds the fixed views of a conversation row and later refits the name line. didInit lays out
 * every view once against the screen width, with placeholder widths for the name; the views hold
 * no conversation data until a caller sets it through the accessors. setNowFrame must run after
 * the name text is set, because it measures that text and moves the sex icon to match.
 */
#include "app/chat/SessionViewCell.h"

#include "app/shell/AppGeneral.h"
#include "app/shell/categories/View+AddLayer.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"

void SessionViewCell::didInit() {
  ui::TableViewCell::didInit();
  const double w = ui::Screen::main().bounds().width();
  setFrame({0, 0, w, kHeight});
  contentView().setFrame({0, 0, w, kHeight});

  portraitImg_ = foundation::make<ui::ImageView>(ui::Rect{15, 10, 60, 60});
  portraitImg_->setContentMode(ui::ContentMode::ScaleAspectFit);
  portraitImg_->setImage(ui::Image::named("logo"));
  ViewAddLayer::addlayerRadius(*portraitImg_, 5);

  dateLabel_ = foundation::make<ui::Label>(ui::Rect{w - 115, 5, 100, 20});
  dateLabel_->setFont(ui::Font::system(13));
  dateLabel_->setTextColor(ui::Color{0.8, 0.8, 0.8, 1});
  dateLabel_->setTextAlignment(ui::TextAlignment::Right);

  unReadLabel_ = foundation::make<ui::Label>(ui::Rect{portraitImg_->frame().maxX() - 10, 4, 20, 20});
  // The badge is centred on the head image's right edge: the image ends at 15 + 60 = 75, so the
  // badge runs from 65 to 85.
  unReadLabel_->setBackgroundColor(ui::Color::red());
  unReadLabel_->setTextColor(ui::Color::white());
  unReadLabel_->setFont(ui::Font::system(12));
  unReadLabel_->setTextAlignment(ui::TextAlignment::Center);
  // A radius of 10 is half the 20-point side, which makes the badge round.
  ViewAddLayer::addlayerRadius(*unReadLabel_, 10);

  nameLabel_ = foundation::make<ui::Label>(ui::Rect{85, 10, 70, 25});
  nameLabel_->setFont(ui::Font::system(kNameFontSize));
  nameLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);

  // Starts at 35 + 10 = 45, and its width of w - 100 from x 85 leaves the same 15-point right
  // margin as the date label.
  contentLabel_ = foundation::make<ui::Label>(ui::Rect{85, nameLabel_->frame().maxY() + 10, w - 100, 15});
  contentLabel_->setFont(ui::Font::system(13));
  contentLabel_->setTextColor(ui::Color::gray());
  contentLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);

  noPushImg_ = foundation::make<ui::ImageView>(ui::Rect{290, 37, 15, 15});
  noPushImg_->setImage(ui::Image::named("chat_group_notpush"));

  imgSex_ = foundation::make<ui::ImageView>(ui::Rect{nameLabel_->frame().maxX() + 5, 5, 10, 10});

  // The order is the stacking order: the badge comes after the head image so that it is drawn over
  // its corner.
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
           portraitImg_, dateLabel_, unReadLabel_, nameLabel_, contentLabel_, noPushImg_, imgSex_}) {
    contentView().addSubview(view);
  }
}

void SessionViewCell::setNowFrame() {
  nameLabel_->setFrame({85, 10, AppGeneral::getTextWidth(nameLabel_->text(), kNameFontSize) + 10, 25});
  // The icon can be replaced through setImgSex, even by null, hence the check. A text 60 wide
  // gives a label 70 wide ending at 155, so the icon starts at 160; 6 above the label's centre of
  // 22.5 centres its 12 points there.
  if (imgSex_) imgSex_->setFrame({nameLabel_->frame().maxX() + 5, nameLabel_->center().y - 6, 12, 12});
}
