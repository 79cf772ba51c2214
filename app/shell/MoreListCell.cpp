#include "app/shell/MoreListCell.h"

#include "app/shell/AppGeneral.h"
#include "app/shell/UserModel.h"
#include "app/shell/View+AddLayer.h"
#include "platform/foundation/format.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/nib.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

namespace {

constexpr double kMoreListHeaderHeight = 180;
constexpr double kMoreListTitleFont = 15;

double moreListWidth() { return ui::Screen::main().bounds().width(); }

std::shared_ptr<ui::Label> moreListLabel(ui::Rect frame) {
  auto label = foundation::make<ui::Label>(frame);
  label->setFont(ui::Font::system(kMoreListTitleFont));
  return label;
}

}  // namespace

void MoreListCell::registerLayout() {
  ui::Nib::registerLayout(kLayoutName, [] {
    return ui::NibContents{{layout(kPlainIdentifier, kRowHeight), layout(kIconIdentifier, kRowHeight),
                            layout("", kMoreListHeaderHeight)},
                           nullptr};
  });
}

std::shared_ptr<MoreListCell> MoreListCell::layout(const char* identifier, double height) {
  auto cell = foundation::make<MoreListCell>(ui::TableViewCellStyle::Value1, identifier);
  cell->setFrame({0, 0, moreListWidth(), height});
  cell->contentView().setFrame(cell->bounds());
  return cell;
}

std::shared_ptr<MoreListCell> MoreListCell::load(std::size_t index) {
  const auto objects = ui::Nib::load(kLayoutName);
  return objects.size() > index ? std::dynamic_pointer_cast<MoreListCell>(objects[index]) : nullptr;
}

void MoreListCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  const double width = moreListWidth();
  imgType_ = foundation::make<ui::ImageView>(ui::Rect{15, 12.5, 20, 20});
  labelTitle_ = moreListLabel({15, 0, 200, kRowHeight});
  labelDetails_ = moreListLabel({width - 215, 0, 200, kRowHeight});
  labelDetails_->setTextAlignment(ui::TextAlignment::Right);
  labelRight_ = moreListLabel({160, 0, width - 190, kRowHeight});
  labelRight_->setTextAlignment(ui::TextAlignment::Right);
  labelFlag_ = moreListLabel({width - 60, 15, 15, 15});
  labelFlag_->layer().setCornerRadius(labelFlag_->frame().width() / 2);
  labelFlag_->setClipsToBounds(true);
  labelFlag_->setHidden(true);
  imgVip_ = foundation::make<ui::ImageView>(ui::Rect{width - 75, 12.5, 40, 20});
  imgHead_ = foundation::make<ui::ImageView>(ui::Rect{(width - 100) / 2, 0, 100, 100});
  imgHead_->layer().setCornerRadius(50);
  imgHead_->setClipsToBounds(true);
  viewRight_ = foundation::make<ui::View>(ui::Rect{0, 40, width, 100});
  btnFirst_ = foundation::make<ui::Button>(ui::Rect{(width - 80) / 2, 0, 80, 80});
  btnName_ = foundation::make<ui::Button>(ui::Rect{0, 0, width, 20});
  btnLeft_ = foundation::make<ui::Button>(ui::Rect{15, 80, (width - 50) / 2, 40});
  btnLeft_->layer().setCornerRadius(5);
  btnLeft_->setClipsToBounds(true);
  // The coin count is the way to the wallet: a filled button, its white title readable on it
  // over the header's white.
  btnLeft_->setBackgroundColor(ui::Color::hex("fe4a7a"));
  btnLeft_->setTitleColor(ui::Color::white());
  viewRight_->addSubview(btnLeft_);
  for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{
           imgType_, labelTitle_, labelDetails_, labelRight_, labelFlag_, imgVip_}) {
    contentView().addSubview(part);
  }
  if (reuseIdentifier() == kIconIdentifier) {
    labelTitle_->setFrame({45, 0, 150, kRowHeight});
  } else if (reuseIdentifier().empty()) {
    for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{imgHead_, viewRight_, btnFirst_}) {
      contentView().addSubview(part);
    }
    labelTitle_->setHidden(true);
    imgHead_->setHidden(true);
  }
}

void MoreListCell::setUserInfoMessage() {
  const double width = moreListWidth();
  const auto user = UserModel::sharedInstance();
  if (!infoView_) {
    infoView_ = foundation::make<UserInfoView>(ui::Rect{0, 50, 100, 20});
    viewRight_->addSubview(infoView_);
  }
  const auto age = foundation::longLongValue(foundation::Value(AppGeneral::getPerSonAge(user->birthday())));
  infoView_->setAge(age, static_cast<std::int64_t>(user->sex()), user->nicename());
  ui::Rect info = infoView_->frame();
  info.origin.x = (width - info.width()) / 2;
  infoView_->setFrame(info);
  btnFirst_->setFrame({(width - 80) / 2, 0, 80, 80});
  ViewAddLayer::addborderColor(*btnFirst_, ui::Color::hex("f2f2f2"), 1.5, btnFirst_->frame().height() / 2);
  contentView().sendSubviewToBack(viewRight_.get());
  btnLeft_->setFrame({15, infoView_->frame().maxY() + 10, (width - 50) / 2, 40});
  ui::WebImage::setImage(*imgHead_, user->headimgpath(), ui::Image::named("logo"));
  ui::WebImage::setBackgroundImage(*btnFirst_, user->headimgpath(), ui::Image::named("logo"));
  viewRight_->setFrame({0, 40, width, btnLeft_->frame().maxY() + 10});
  contentView().setFrame({0, 0, width, viewRight_->frame().maxY()});
  setFrame({frame().x(), frame().y(), width, viewRight_->frame().maxY()});
  contentView().bringSubviewToFront(btnFirst_.get());
}

void MoreListCell::setCoin(std::int64_t coins, const std::string&) {
  btnLeft_->setTitle(foundation::format(" 金币：%ld", static_cast<long>(coins)));
}

void MoreListCell::setBtnDetail() {
  if (!btnInstruments_) {
    const double x = labelTitle_->frame().x() + AppGeneral::getTextWidth(labelTitle_->text(), kMoreListTitleFont);
    btnInstruments_ = foundation::make<ui::Button>(ui::Rect{x, 0, 45, 45});
    btnInstruments_->setImage(ui::Image::named("instructions"));
    contentView().addSubview(btnInstruments_);
  }
  btnInstruments_->setHidden(false);
}
