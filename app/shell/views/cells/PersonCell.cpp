/*
 * Fills the people-list row and manages the separator line used by the other layouts too.
 * setHomePerson writes the user's data and ends with the tags; setLastOnlineTime then decides
 * whether the tags or a time label occupies the strip at 70. Call them in that order for a row
 * that shows the time, on reuse as well, because setHomePerson does not reset the time label or
 * the tags' visibility.
 */
#include "app/shell/views/cells/PersonCell.h"

#include "app/shell/AppGeneral.h"
#include "app/shell/models/HomeUsers.h"
#include "app/shell/models/UserModel.h"
#include "app/shell/categories/View+AddLayer.h"
#include "platform/foundation/value.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

namespace {

constexpr double kListNameFontSize = 16;
constexpr double kListTagsTop = 70;
constexpr double kHeadCornerRadius = 6.18;

}  // namespace

double PersonCell::screenWidth() { return ui::Screen::main().bounds().width(); }

void PersonCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  // Only the list layout brings a line; the others return here and get one from ensureImgLine when
  // a setter needs it.
  auto line = layoutImgLine_.lock();
  if (!line) return;
  line->setFrame({15, contentView().bounds().height() - 0.5, screenWidth(), 0.5});
  line->setImage(ui::Image::named("icon_line"));
}

// A line made on demand takes precedence over the one from the layout file.
std::shared_ptr<ui::ImageView> PersonCell::imgLine() const {
  if (imgLine_) return imgLine_;
  return layoutImgLine_.lock();
}

ui::ImageView& PersonCell::ensureImgLine() {
  if (auto line = imgLine()) return *line;
  imgLine_ = foundation::make<ui::ImageView>(ui::Rect{0, 99.5, screenWidth(), 0.5});
  contentView().addSubview(imgLine_);
  contentView().bringSubviewToFront(imgLine_.get());
  return *imgLine_;
}

void PersonCell::setHomePerson(const HomeUsers& user) {
  // Must exist before setFlags runs, which aligns the tags with its left edge.
  if (!levelView_) {
    levelView_ = foundation::make<LevelView>(ui::Rect{100, 10, 100, 20});
    contentView().addSubview(levelView_);
  }
  auto head = imgHead();
  if (head) {
    head->setFrame({10, 10, 80, 80});
    ViewAddLayer::addlayerRadius(*head, kHeadCornerRadius);
    ui::WebImage::setImage(*head, user.headImage(), ui::Image::named("logo"));
  }
  if (auto voice = imgVoice()) {
    const ui::Rect headFrame = head ? head->frame() : ui::Rect{};
    // With the head at 10 to 90 this gives (70, 15), inside the picture's upper right corner.
    voice->setFrame({headFrame.maxX() - 20, headFrame.minY() + 5, 15, 15});
    voice->setHidden(user.voiceUrl().empty());
  }
  const auto sex = foundation::longLongValue(user.sex());
  const std::string name = user.nickName().empty() ? UserModel::getDefalutNickName(sex) : user.nickName();
  levelView_->setName(name, kListNameFontSize, foundation::longLongValue(user.level()),
                      foundation::longLongValue(user.vipLevel()));
  if (auto age = labelAge()) age->setText(AppGeneral::getPerSonAge(user.birthday()));
  if (auto sexMark = imgSex()) sexMark->setImage(ui::Image::named(sex == 1 ? "man" : "girl"));
  if (auto detail = labelDetail()) detail->setText(user.signature());
  // Tags that yield no list become an empty one, so a reused row does not keep the previous user's
  // tags.
  setFlags(AppGeneral::arrayTags(user.tags()).value_or(std::vector<std::string>{}));
}

void PersonCell::setFlags(const std::vector<std::string>& flags) {
  if (!flagView_) {
    const double left = levelView_ ? levelView_->frame().minX() : 0;
    // On a 375-point screen with the name at 100, the tags get 375 - 100 - 35 = 240 points.
    flagView_ = foundation::make<FlagsView>(ui::Rect{left, kListTagsTop, screenWidth() - left - 35, 20});
    contentView().addSubview(flagView_);
  }
  flagView_->setFlags(flags, false);
}

void PersonCell::setLastOnlineTime(const HomeUsers& user) {
  // Tests the viewer's VIP level, not that of the listed user.
  if (UserModel::sharedInstance()->vipLevel() <= 0) {
    if (flagView_) flagView_->setHidden(false);
    // Dropping the pointer alone would leave the label on screen, since the content view holds it
    // as well.
    if (labelLastTime_) labelLastTime_->removeFromSuperview();
    labelLastTime_ = nullptr;
    return;
  }
  if (flagView_) flagView_->setHidden(true);
  if (!labelLastTime_) {
    auto detail = labelDetail();
    const double left = detail ? detail->frame().minX() : 0;
    labelLastTime_ = foundation::make<ui::Label>(ui::Rect{left, kListTagsTop, screenWidth() - left - 15, 20});
    labelLastTime_->setTextColor(ui::Color::hex("b6b6b6"));
    labelLastTime_->setFont(ui::Font::system(14));
  }
  labelLastTime_->setHidden(false);
  contentView().addSubview(labelLastTime_);
  labelLastTime_->setText("最后上线时间: " + AppGeneral::timeAgo(user.lastOnlineTime()));
  // Without a recorded time the label gives way and the tags return, so the strip is not left
  // blank for a VIP viewer.
  if (user.lastOnlineTime().empty()) {
    labelLastTime_->setHidden(true);
    if (flagView_) flagView_->setHidden(false);
  }
}
