/*
 * Builds a row of five equally wide badges and fills it from a list of guards. The layout creates
 * the badges without frames and tags them; setGuards later finds them by tag, sizes them from the
 * screen width and shows or hides them. cellHeight repeats the same arithmetic, so the row height
 * and the frames must be changed together.
 */
#include "app/shell/views/cells/AngleCell.h"

#include "app/shell/models/GuardMD.h"
#include "platform/ui/nib.h"
#include "platform/ui/reusable_cell.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

namespace {

double angleScreenWidth() { return ui::Screen::main().bounds().width(); }
// Takes off 15 points at either side and four gaps of 10. A 375-point screen gives (375 - 70) / 5
// = 61.
double angleBadgeWidth() { return (angleScreenWidth() - 30 - 40) / 5; }

}  // namespace

void AngleCell::registerLayout() {
  ui::Nib::registerLayout(kLayoutName, [] { return ui::NibContents{{layout()}, nullptr}; });
}

std::shared_ptr<AngleCell> AngleCell::layout() {
  const double width = angleScreenWidth();
  auto cell = foundation::make<AngleCell>(ui::TableViewCellStyle::Default, kIdentifier);
  cell->setFrame({0, 0, width, cellHeight()});
  cell->contentView().setFrame(cell->bounds());
  auto title = foundation::make<ui::Label>(ui::Rect{15, 10, 150, 25});
  title->setText("守护天使");
  title->setFont(ui::Font::system(15));
  auto more = foundation::make<ui::Button>(ui::Rect{width - 75, 10, 60, 25});
  more->setTitle("更多");
  more->setTitleColor(ui::Color::hex("808080"));
  auto bottom = foundation::make<ui::View>(ui::Rect{0, 45, width, 80});
  for (int tag = 1; tag <= kBadges; ++tag) {
    auto badge = foundation::make<GuardView>(ui::Rect{}, GuardView::Built::FromLayout);
    badge->setTag(tag);
    bottom->addSubview(badge);
  }
  cell->contentView().addSubview(title);
  cell->contentView().addSubview(more);
  cell->contentView().addSubview(bottom);
  // The outlets are weak; the content view's tree keeps these views alive once layout() returns.
  cell->viewBottom_ = bottom;
  cell->btnMore_ = more;
  return cell;
}

std::shared_ptr<AngleCell> AngleCell::dequeueOrLoad(ui::TableView& table) {
  return ui::reusableOrLoadedCell<AngleCell>(table, kIdentifier, kLayoutName);
}

// Badge height plus 65: the bottom view starts at 45 and is 20 taller than a badge. A badge width
// of 61 gives 70.15 + 65 = 135.15.
double AngleCell::cellHeight() { return angleBadgeWidth() / 60 * 69 + 65; }

std::shared_ptr<GuardView> AngleCell::badge(int tag) const {
  auto bottom = viewBottom();
  return bottom ? std::dynamic_pointer_cast<GuardView>(bottom->viewWithTag(tag)) : nullptr;
}

void AngleCell::setGuards(const std::vector<std::shared_ptr<GuardItems>>& guards) {
  const double b = angleBadgeWidth();
  const double h = b * 69 / 60;
  for (int i = 0; i < kBadges; ++i) {
    auto guard = badge(i + 1);
    if (!guard) continue;
    // Badges step by their width plus 10. With b = 61 the fifth starts at 299 and ends at 360, 15
    // short of a 375-point screen.
    guard->setGuardWithFrame({(b + 10) * i + 15, 10, b, h});
    // A null entry counts as an empty place, just like an index past the end of the list.
    // Visibility is set either way, so a reused row drops badges left from its previous user.
    const bool filled = static_cast<size_t>(i) < guards.size() && guards[static_cast<size_t>(i)];
    guard->setHidden(!filled);
    if (!filled) continue;
    const GuardItems& item = *guards[static_cast<size_t>(i)];
    ui::WebImage::setBackgroundImage(*guard->btnGuard(), item.senderHeadImage(), ui::Image::named("guardian_Bg"));
    // Turns off touches on the badge's inner button, which serves here as a picture holder.
    guard->btnGuard()->setUserInteractionEnabled(false);
    guard->imgBg()->setImage(ui::Image::named(item.ringImageName()));
  }
  if (auto more = btnMore()) more->setHidden(guards.size() < 6);
  if (auto bottom = viewBottom()) bottom->setFrame({0, 45, angleScreenWidth(), h + 20});
}
