/*
 * Shows a modal cover with one of two panels and reports the viewer's choice. Each factory takes a
 * fresh view from cover(), stores its models and callbacks, and passes the texts and head image to
 * createBottom(), which lays the panel out from top to bottom and ends in growOpen(). From then on
 * control arrives through the button and tap targets, and each of them closes the view through
 * hiddenShareView(). A factory leaves the other panel's callbacks empty, and the handlers test for
 * that, so one set of handlers serves both panels.
 */
#include "app/shell/views/ShowGuardView.h"

#include "app/shell/AppGeneral.h"
#include "app/shell/models/GiftMD.h"
#include "app/shell/models/GuardMD.h"
#include "app/shell/views/RedMarkup.h"
#include "app/shell/models/UserModel.h"
#include "platform/ui/application.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"
#include "platform/ui/window.h"

namespace {

constexpr double kGuardButtonRadius = 6.8;
constexpr double kGuardButtonHeight = 40;

ui::Size guardScreenSize() { return ui::Screen::main().bounds().size; }

}  // namespace

// The old panel is looked up before the new view is added and tagged, so the search cannot find
// the new one. The old panel leaves at once, without its closing animation.
std::shared_ptr<ShowGuardView> ShowGuardView::cover() {
  auto window = ui::Application::shared().keyWindow();
  if (!window) return nullptr;
  if (auto old = window->viewWithTag(kPanelTag)) old->removeFromSuperview();
  auto view = foundation::make<ShowGuardView>(window->bounds());
  window->addSubview(view);
  window->bringSubviewToFront(view.get());
  view->setTag(kPanelTag);
  return view;
}

// A null model returns before cover() runs, so a panel that is already open stays in place.
std::shared_ptr<ShowGuardView> ShowGuardView::ShowGuardPersonViewWithModel(std::shared_ptr<GiftMD> model,
                                                                           Clicked clicked, Clicked personClicked) {
  if (!model) return nullptr;
  auto view = cover();
  if (!view) return nullptr;
  view->clicked_ = std::move(clicked);
  view->personClicked_ = std::move(personClicked);
  view->giftMD_ = model;
  view->ownerUserID_ = model->userID();
  view->createBottom(GuardPanelTexts::forGuard(*model, UserModel::sharedInstance()->userID()),
                     model->guardHeadImage());
  return view;
}

// Unlike the guard panel, this one is built even when both arguments are null: the owner id and
// head image become empty strings, and GuardPanelTexts gets the null pointers.
std::shared_ptr<ShowGuardView> ShowGuardView::ShowGuardAngleViewWithModel(std::shared_ptr<GuardMD> model,
                                                                          std::shared_ptr<GuardItems> angel,
                                                                          BottomClicked bottomClicked) {
  auto view = cover();
  if (!view) return nullptr;
  view->bottomClicked_ = std::move(bottomClicked);
  view->guardMD_ = model;
  view->guardItem_ = angel;
  view->ownerUserID_ = model ? model->userID() : std::string();
  view->createBottom(GuardPanelTexts::forAngel(model.get(), angel.get(), UserModel::sharedInstance()->userID()),
                     angel ? angel->senderHeadImage() : std::string());
  return view;
}

std::shared_ptr<ui::Button> ShowGuardView::buttonWithFrame(ui::Rect frame, const std::string& title,
                                                           ui::Color titleColor, const char* image) {
  auto button = foundation::make<ui::Button>(frame);
  button->setTitle(title);
  button->setTitleColor(titleColor);
  button->titleLabel().setFont(ui::Font::system(15));
  button->setBackgroundImage(ui::Image::named(image));
  // Without clipping, the square background image would show past the rounded corners.
  button->setClipsToBounds(true);
  button->layer().setCornerRadius(kGuardButtonRadius);
  return button;
}

// Each item is placed from the bottom edge of the one above it, so the order of the blocks
// matters: a frame has to be final before the next item reads it. The panel starts with height 0
// and gets its real height after the last button.
void ShowGuardView::createBottom(const GuardPanelTexts& texts, const std::string& headImage) {
  texts_ = texts;
  const ui::Size screen = guardScreenSize();
  viewBottom_ = foundation::make<ui::View>();
  viewBottom_->setBackgroundColor(ui::Color::clear());
  viewBottom_->setClipsToBounds(true);
  addSubview(viewBottom_);

  panel_ = foundation::make<ui::View>(ui::Rect{(screen.width - kPanelWidth) / 2, kBadgeOverlap, kPanelWidth, 0});
  panel_->setBackgroundColor(ui::Color::white());
  panel_->layer().setBorderColor(ui::Color::hex("fe4a7a"));
  panel_->layer().setBorderWidth(3.7);
  panel_->layer().setCornerRadius(kGuardButtonRadius);
  viewBottom_->addSubview(panel_);

  // Added after the panel so that it lies over the panel's top edge. The panel starts at 41.5 and
  // the badge ends at 93, so the badge reaches 51.5 points into the panel.
  guardView_ = foundation::make<GuardView>(ui::Rect{(screen.width - kBadgeWidth) / 2, 0, kBadgeWidth, kBadgeHeight});
  ui::WebImage::setBackgroundImage(*guardView_->btnGuard(), headImage, ui::Image::named("guardian_Bg"));
  guardView_->btnGuard()->addTarget(weakSelf<ShowGuardView>(), &ShowGuardView::btnGuardClicked,
                                    ui::ControlEvent::TouchUpInside);
  viewBottom_->addSubview(guardView_);

  // The extra 15 leaves 7.5 points on either side of the text. In panel coordinates the pill
  // starts at 93 - 41.5 + 8 = 59.5, which is 8 points below the badge, and its radius of 12.5 is
  // half its height.
  const double pillWidth = AppGeneral::getTextWidth(texts.pill, 16) + 15;
  labelPill_ = foundation::make<ui::Label>(
      ui::Rect{(kPanelWidth - pillWidth) / 2, kBadgeHeight - kBadgeOverlap + 8, pillWidth, 25});
  labelPill_->setText(texts.pill);
  labelPill_->setFont(ui::Font::system(16));
  labelPill_->setTextAlignment(ui::TextAlignment::Center);
  labelPill_->setBackgroundColor(ui::Color::hex("ffcc01"));
  labelPill_->setClipsToBounds(true);
  labelPill_->layer().setCornerRadius(12.5);
  panel_->addSubview(labelPill_);

  // The height is measured on plainDetail even when shownDetail is the text displayed, so the two
  // have to wrap to the same number of lines.
  labelDetail_ = foundation::make<ui::Label>(ui::Rect{15, labelPill_->frame().maxY() + 10, 230,
                                                      AppGeneral::sizeAutoline(texts.plainDetail, 14, 230)});
  labelDetail_->setFont(ui::Font::system(14));
  labelDetail_->setTextAlignment(ui::TextAlignment::Center);
  labelDetail_->setNumberOfLines(0);
  if (texts.shownDetail.empty()) {
    labelDetail_->setText(texts.plainDetail);
  } else {
    labelDetail_->setText(red_markup::plain(texts.shownDetail));
    labelDetail_->setAttributedText(red_markup::attributed(texts.shownDetail));
  }
  panel_->addSubview(labelDetail_);

  // Running bottom edge of the last item placed. If the text ends at 130, the upper button takes
  // 140 to 180, the middle one 195 to 235 and the lower one 250 to 290, giving a panel height of
  // 310. Without a middle button the lower one takes 195 to 235. An owner gets only the lower
  // button, at 150 to 190.
  double above = labelDetail_->frame().maxY();
  if (!texts.owner) {
    btnUp_ = buttonWithFrame({15, above + 10, 230, kGuardButtonHeight}, texts.upper, ui::Color::white(), "hong");
    btnUp_->addTarget(weakSelf<ShowGuardView>(), &ShowGuardView::btnUpClicked, ui::ControlEvent::TouchUpInside);
    panel_->addSubview(btnUp_);
    above = btnUp_->frame().maxY();
    if (!texts.middle.empty()) {
      btnMid_ = buttonWithFrame({15, above + 15, 230, kGuardButtonHeight}, texts.middle, ui::Color::white(), "hong");
      btnMid_->addTarget(weakSelf<ShowGuardView>(), &ShowGuardView::btnMidClicked, ui::ControlEvent::TouchUpInside);
      panel_->addSubview(btnMid_);
      above = btnMid_->frame().maxY();
    }
  }
  const ui::Rect lowerFrame = texts.owner ? ui::Rect{30, above + 20, 200, kGuardButtonHeight}
                                          : ui::Rect{15, above + 15, 230, kGuardButtonHeight};
  btnLow_ = buttonWithFrame(lowerFrame, texts.lower, ui::Color::hex("808080"), "write");
  btnLow_->layer().setBorderColor(ui::Color::hex("b6b6b6"));
  btnLow_->layer().setBorderWidth(1.5);
  btnLow_->setBackgroundImage(ui::Image::named("light_graybg"), ui::ControlState::Highlighted);
  btnLow_->addTarget(weakSelf<ShowGuardView>(), &ShowGuardView::hiddenShareView, ui::ControlEvent::TouchUpInside);
  panel_->addSubview(btnLow_);

  ui::Rect frame = panel_->frame();
  frame.size.height = btnLow_->frame().maxY() + 20;
  panel_->setFrame(frame);

  setBackgroundColor(ui::Color{0, 0, 0, 0.5});
  // Shares its handler with the lower button; closing_ makes it harmless if both fire for one
  // touch.
  auto tap = foundation::make<ui::TapGestureRecognizer>();
  tap->addTarget(weakSelf<ShowGuardView>(), &ShowGuardView::hiddenShareView);
  addGestureRecognizer(tap);
  growOpen();
}

// Needs the panel's final height. The bottom edge of the panel already includes the 41.5 points
// the badge sticks out above it. With a height of 300 on a 667-point screen the container ends at
// (667 - 300) / 2 - 60 = 123.5. It starts with zero size in the top-right corner, and its clipping
// keeps the contents hidden until it grows.
void ShowGuardView::growOpen() {
  const ui::Size screen = guardScreenSize();
  const double height = panel_->frame().maxY();
  viewBottom_->setFrame({screen.width, 0, 0, 0});
  auto bottom = viewBottom_;
  ui::View::animate(kAnimationDuration, [bottom, screen, height] {
    bottom->setFrame({0, (screen.height - height) / 2 - 60, screen.width, height});
  });
}

// Reverses growOpen() while fading the cover. closing_ is set once and stays set, so later calls
// do nothing and a closed view is not shown again. The blocks hold the view weakly: if a new panel
// has already replaced and released it, they simply return.
void ShowGuardView::hiddenShareView() {
  if (closing_) return;
  closing_ = true;
  const double width = guardScreenSize().width;
  std::weak_ptr<ShowGuardView> weak = weakSelf<ShowGuardView>();
  ui::View::animate(
      kAnimationDuration,
      [weak, width] {
        auto self = weak.lock();
        if (!self) return;
        if (self->viewBottom_) self->viewBottom_->setFrame({width, 0, 0, 0});
        self->setAlpha(0);
      },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        if (self->viewBottom_) self->viewBottom_->removeFromSuperview();
        self->viewBottom_.reset();
        self->removeFromSuperview();
      });
}

// The callbacks are copied first and nothing of the view is read after closing starts, so a
// callback may open another panel, which removes this one. Just one of the two can be set:
// clicked_ by the guard panel, bottomClicked_ by the guard-angel panel.
void ShowGuardView::btnUpClicked() {
  auto clicked = clicked_;
  auto bottomClicked = bottomClicked_;
  hiddenShareView();
  if (clicked) clicked();
  if (bottomClicked) bottomClicked(1);
}

void ShowGuardView::btnMidClicked() {
  auto bottomClicked = bottomClicked_;
  hiddenShareView();
  if (bottomClicked) bottomClicked(0);
}

// The panel closes in every case; only the callback depends on whose page it is. The guard-angel
// panel has neither giftMD_ nor personClicked_, so there a tap on the badge just closes it.
void ShowGuardView::btnGuardClicked() {
  auto personClicked = personClicked_;
  const bool own = giftMD_ && giftMD_->userID() == UserModel::sharedInstance()->userID();
  hiddenShareView();
  if (!own && personClicked) personClicked();
}
