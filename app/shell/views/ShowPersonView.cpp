/*
 * Shows a list of guards as a grid of badges on a cover over the key window. ShowGuardPerson()
 * prepares the cover, its closing tap and the frame to shrink into, then setPersonList() builds
 * the panel and animates it open. Calling setPersonList() again replaces the panel inside the same
 * cover. hiddenSelf() shrinks the panel and takes the cover off the window once the animation has
 * ended.
 */
#include "app/shell/views/ShowPersonView.h"

#include <algorithm>

#include "app/shell/models/GuardMD.h"
#include "app/shell/views/GuardView.h"
#include "platform/ui/application.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"
#include "platform/ui/window.h"

namespace {

// Colours both the grid lines and the panel itself, whose edge shows as a 5-point frame around the
// white grid.
const ui::Color kPersonLineColor = ui::Color::hex("fe4a7a");

ui::Size personScreenSize() { return ui::Screen::main().bounds().size; }

}  // namespace

std::shared_ptr<ShowPersonView> ShowPersonView::ShowGuardPerson(const std::vector<std::shared_ptr<GuardItems>>& guards) {
  auto window = ui::Application::shared().keyWindow();
  if (!window) return nullptr;
  if (auto old = window->viewWithTag(kPanelTag)) old->removeFromSuperview();
  auto view = foundation::make<ShowPersonView>(window->bounds());
  view->setBackgroundColor(ui::Color::white(0.1, 0.68));
  window->addSubview(view);
  window->bringSubviewToFront(view.get());
  view->setTag(kPanelTag);
  auto tap = foundation::make<ui::TapGestureRecognizer>();
  tap->addTarget(view->weakSelf<ShowPersonView>(), &ShowPersonView::hiddenSelf);
  view->addGestureRecognizer(tap);
  const ui::Size screen = personScreenSize();
  // Zero height at the bottom-right corner of the screen; hiddenSelf() animates the panel into it.
  view->hiddenFrame_ = {screen.width, screen.height, kPanelWidth, 0};
  view->setPersonList(guards);
  return view;
}

std::shared_ptr<ui::View> ShowPersonView::addLine(ui::Rect frame) {
  auto line = foundation::make<ui::View>(frame);
  line->setBackgroundColor(kPersonLineColor);
  scroView_->addSubview(line);
  lines_.push_back(line);
  return line;
}

// Drops the previous panel and its lines first, so repeated calls do not stack up. The new panel
// starts with no height at the top right and grows to a spot 10 points above the centre.
void ShowPersonView::setPersonList(const std::vector<std::shared_ptr<GuardItems>>& guards) {
  if (viewBg_) viewBg_->removeFromSuperview();
  if (scroView_) scroView_->removeFromSuperview();
  lines_.clear();
  const ui::Size screen = personScreenSize();
  viewBg_ = foundation::make<ui::View>(ui::Rect{screen.width, 0, kPanelWidth, 0});
  viewBg_->setClipsToBounds(true);
  viewBg_->setBackgroundColor(kPersonLineColor);
  viewBg_->layer().setCornerRadius(8.8);
  auto title = foundation::make<ui::ImageView>();
  title->setImage(ui::Image::named("angelTitle"));
  // A missing title image counts as zero size; the title then ends at 15 and the grid starts at
  // 30.
  const ui::Size titleSize = title->image() ? title->image()->size() : ui::Size{};
  title->setFrame({(kPanelWidth - titleSize.width) / 2, 15, titleSize.width, titleSize.height});
  viewBg_->addSubview(title);
  const double titleBottom = title->frame().maxY();
  scroView_ = foundation::make<ui::ScrollView>(
      ui::Rect{5, titleBottom + 15, kGridWidth, kPanelHeight - titleBottom - 20});
  scroView_->setBackgroundColor(ui::Color::white());
  scroView_->setClipsToBounds(true);
  viewBg_->addSubview(scroView_);
  addLine({0, 0, kGridWidth, kLine});

  // Three cells and the two 0.6 gaps between them fill the width: side is 258.8 / 3, about 86.27,
  // and the third cell ends at 260. The lines drawn below sit exactly in those gaps.
  const double side = (kGridWidth - 1.2) / 3;
  const double step = side + kLine;
  double lastBottom = 0;
  for (size_t i = 0; i < guards.size(); ++i) {
    // The position comes from i, so a null entry leaves its slot empty and the later guards do not
    // move up.
    if (!guards[i]) continue;
    const ui::Rect frame{step * static_cast<double>(i % 3), step * static_cast<double>(i / 3), side, side};
    auto cell = messageView(frame, *guards[i]);
    scroView_->addSubview(cell);
    // The first two cells of a row get a line on their right, the third closes the row with a
    // full-width line. With four guards, the second row stays open after the loop and the check on
    // size() % 3 closes it.
    if ((i + 1) % 3 != 0) {
      addLine({frame.maxX(), frame.y(), kLine, side});
    } else {
      addLine({0, frame.maxY(), kGridWidth, kLine});
    }
    // Keeps the lines above the cells.
    scroView_->sendSubviewToBack(cell.get());
    lastBottom = frame.maxY();
  }
  if (guards.size() % 3 != 0) addLine({0, lastBottom, kGridWidth, kLine});
  // At least 10 points taller than the visible area, so even a short list can be scrolled.
  scroView_->setContentSize({kGridWidth, std::max(lastBottom, scroView_->frame().height()) + 10});

  addSubview(viewBg_);
  auto panel = viewBg_;
  ui::View::animate(kAnimationDuration, [panel, screen] {
    panel->setFrame({(screen.width - kPanelWidth) / 2, (screen.height - kPanelHeight) / 2 - 10, kPanelWidth, kPanelHeight});
  });
}

std::shared_ptr<ui::View> ShowPersonView::messageView(ui::Rect frame, const GuardItems& guard) {
  auto cell = foundation::make<ui::View>(frame);
  const double height = frame.height() - 20;
  // Keeps the badge at 60:69. A cell of 86.27 gives a height of 66.27 and a width of about 57.6.
  const double width = height * 60 / 69;
  auto badge = foundation::make<GuardView>(ui::Rect{}, GuardView::Built::FromLayout);
  badge->setGuardWithFrame({(frame.width() - width) / 2, 10, width, height});
  ui::WebImage::setBackgroundImage(*badge->btnGuard(), guard.senderHeadImage(), ui::Image::named("guardian_Bg"));
  // The button must not take the touch, so that a tap on a badge still closes the panel.
  badge->btnGuard()->setUserInteractionEnabled(false);
  badge->imgBg()->setImage(ui::Image::named(guard.ringImageName()));
  cell->addSubview(badge);
  return cell;
}

// The panel is held by the animation block, the cover only weakly, so nothing happens at the end
// if the cover is already gone.
void ShowPersonView::hiddenSelf() {
  std::weak_ptr<ShowPersonView> weak = weakSelf<ShowPersonView>();
  auto panel = viewBg_;
  const ui::Rect hidden = hiddenFrame_;
  ui::View::animate(
      kAnimationDuration, [panel, hidden] { if (panel) panel->setFrame(hidden); },
      [weak](bool) {
        if (auto self = weak.lock()) self->removeFromSuperview();
      });
}
