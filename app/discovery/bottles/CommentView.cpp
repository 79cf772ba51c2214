/*
 * Builds and runs an input panel that covers the key window. ShowComment is the way in: it clears
 * older panels, adds the new one, stores the block and only then lays out the views and slides
 * them up. While the user types, the text view reports to the panel, which limits the text and
 * updates the counter and the placeholder. Sending, cancelling and tapping the dimmed area meet in
 * finish, which gives up the block, starts the closing slide and then answers.
 */
#include "app/discovery/bottles/CommentView.h"

#include "app/discovery/bottles/BottleText.h"
#include "app/shell/AppGeneral.h"
#include "platform/foundation/format.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace {

constexpr double kCommentBarHeight = 50;
constexpr double kCommentFontSize = 14;
constexpr double kCommentEmptySeconds = 0.5;
const ui::Color kCommentBarColor = ui::Color::rgb(244, 244, 244);

// The lookup gives one view at a time, so it repeats until no view with the tag is left.
void removeTaggedPanels(ui::Window& window) {
  while (auto old = window.viewWithTag(CommentView::kTag)) {
    // A lookup by tag can return the window itself; it can't be removed from itself, and without
    // this the loop would never end.
    if (old.get() == &window) break;
    old->removeFromSuperview();
  }
}

}  // namespace

CommentView::~CommentView() {
  if (textView_) {
    // The delegate goes first, so that removing the text view can't report back to a panel that is
    // being destroyed.
    textView_->setDelegate({});
    textView_->removeFromSuperview();
  }
  if (viewBottom_) viewBottom_->removeFromSuperview();
}

std::shared_ptr<CommentView> CommentView::ShowComment(const std::string& placeHolder, SureCallBack callBack) {
  auto window = ui::Application::shared().keyWindow();
  // Without a key window there is nothing to show the panel on: the caller gets null and the block
  // is dropped uncalled.
  if (!window) return nullptr;
  removeTaggedPanels(*window);
  auto panel = foundation::make<CommentView>(window->bounds());
  window->addSubview(panel);
  window->bringSubviewToFront(panel.get());
  panel->setTag(kTag);
  panel->sureCallBack_ = std::move(callBack);
  panel->setUpViews();
  // Must follow setUpViews, which creates the label with a text of its own; before that there is
  // no label and the call would do nothing.
  panel->setPlaceHolder(placeHolder);
  return panel;
}

void CommentView::setPlaceHolder(const std::string& placeHolder) {
  if (labelPlaceHolder_) labelPlaceHolder_->setText(placeHolder);
}

void CommentView::setUpViews() {
  // Named, not a structured binding: clang before 16 cannot capture those in a lambda.
  const ui::Size screen = ui::Screen::main().bounds().size;
  const double width = screen.width;
  const double height = screen.height;
  // A third of the height left beside the bar stays dimmed. On a screen 650 high, top is (650 -
  // 50) / 3 = 200 and the white panel is 450 high.
  const double top = (height - kCommentBarHeight) / 3;
  if (viewBottom_) viewBottom_->removeFromSuperview();
  // Starts just below the screen's lower edge, ready for the slide at the end.
  viewBottom_ = foundation::make<ui::View>(ui::Rect{0, height, width, height - top});
  viewBottom_->setBackgroundColor(ui::Color::white());
  addSubview(viewBottom_);
  // Taps on the white panel stay there: only the dimmed area closes it.
  viewBottom_->addGestureRecognizer(foundation::make<ui::TapGestureRecognizer>());

  auto bar = foundation::make<ui::View>(ui::Rect{0, 0, width, kCommentBarHeight});
  bar->setBackgroundColor(kCommentBarColor);
  labelLimit_ = foundation::make<ui::Label>(bar->bounds());
  labelLimit_->setText("0/200");
  labelLimit_->setFont(ui::Font::system(kCommentFontSize));
  labelLimit_->setTextColor(ui::Color::hex("b6b6b6"));
  labelLimit_->setTextAlignment(ui::TextAlignment::Center);
  bar->addSubview(labelLimit_);
  btnSure_ = foundation::make<ui::Button>(ui::Rect{width - 60, 0, 50, 50});
  btnSure_->setTitle("发送");
  btnSure_->setTitleColor({15 / 255.0, 116 / 255.0, 1, 1});
  btnSure_->titleLabel().setFont(ui::Font::system(15));
  btnSure_->addTarget(weakSelf<CommentView>(), &CommentView::buttonSure, ui::ControlEvent::TouchUpInside);
  bar->addSubview(btnSure_);
  btnCancel_ = foundation::make<ui::Button>(ui::Rect{5, 0, 50, 50});
  btnCancel_->setTitle("取消");
  btnCancel_->setTitleColor(ui::Color::hex("b6b6b6"));
  btnCancel_->titleLabel().setFont(ui::Font::system(15));
  btnCancel_->addTarget(weakSelf<CommentView>(), &CommentView::buttonCancle, ui::ControlEvent::TouchUpInside);
  bar->addSubview(btnCancel_);
  viewBottom_->addSubview(bar);

  const ui::Font font = ui::Font::system(kCommentFontSize);
  labelPlaceHolder_ = foundation::make<ui::Label>(ui::Rect{20, 65, width - 40, font.lineHeight()});
  labelPlaceHolder_->setFont(font);
  labelPlaceHolder_->setTextColor(ui::Color::hex("b6b6b6"));
  labelPlaceHolder_->setText("评论……");
  viewBottom_->addSubview(labelPlaceHolder_);

  // With the panel 450 high the text view gets 450 - 268 = 182 points and ends at 58 + 182 = 240;
  // the filler below takes the remaining 210.
  textView_ = foundation::make<ui::TextView>(ui::Rect{15, 58, width - 30, (height - top) - 268});
  textView_->setTextColor(ui::Color::hex("3c3f41"));
  textView_->setFont(font);
  textView_->setBackgroundColor(ui::Color::clear());
  // Set after labelLimit_ exists, because didChange writes to that label without a check.
  textView_->setDelegate(weakSelf<CommentView>());
  viewBottom_->addSubview(textView_);

  const double fillerTop = textView_->frame().maxY();
  auto filler = foundation::make<ui::View>(ui::Rect{0, fillerTop, width, (height - top) - fillerTop});
  filler->setBackgroundColor(kCommentBarColor);
  viewBottom_->addSubview(filler);

  setBackgroundColor(ui::Color::white(0, 0.5));
  auto tap = foundation::make<ui::TapGestureRecognizer>();
  tap->addTarget(weakSelf<CommentView>(), &CommentView::tapClicked);
  addGestureRecognizer(tap);

  // The animation holds the view by its own pointer, so it doesn't depend on the panel's member
  // staying set.
  auto bottom = viewBottom_;
  ui::View::animate(kSlideDuration, [bottom, width, height, top] {
    bottom->setFrame({0, top, width, height - top});
  });
  textView_->becomeFirstResponder();
}

void CommentView::tapClicked() { finish(std::nullopt); }

void CommentView::touchesBegan(const ui::Touch&) {}

void CommentView::buttonSure() {
  const std::string text = bottle_text::trimSpacesAndTabs(textView_ ? textView_->text() : std::string());
  // Spaces and tabs alone count as no input: a short message appears, the panel stays open and the
  // block is kept for the next try.
  if (text.empty()) {
    AppGeneral::showMessage(kEmptyText, kCommentEmptySeconds);
    return;
  }
  finish(text);
}

void CommentView::buttonCancle() { finish(std::nullopt); }

void CommentView::finish(const std::optional<std::string>& text) {
  // Taking the block out first makes the answer single: a second tap during the closing slide
  // finds none to call. It is called last, when the closing has already begun.
  auto callBack = std::move(sureCallBack_);
  sureCallBack_ = nullptr;
  hiddenShareView();
  if (callBack) callBack(text);
}

void CommentView::hiddenShareView() {
  if (textView_) textView_->resignFirstResponder();
  // A strong pointer on purpose: both blocks below hold it, so the panel lives until the slide is
  // over, even if its owner lets go earlier.
  auto panel = self<CommentView>();
  // Named, not a structured binding: clang before 16 cannot capture those in a lambda.
  const ui::Size screen = ui::Screen::main().bounds().size;
  const double width = screen.width;
  const double height = screen.height;
  ui::View::animate(
      kSlideDuration,
      [panel, width, height] {
        if (panel->viewBottom_) {
          // Only the position changes; the panel leaves downwards at its full height while the
          // dimming fades.
          panel->viewBottom_->setFrame({0, height, width, panel->viewBottom_->frame().height()});
        }
        panel->setAlpha(0);
      },
      [panel](bool) {
        if (panel->viewBottom_) panel->viewBottom_->removeFromSuperview();
        panel->viewBottom_.reset();
        panel->removeFromSuperview();
        if (auto window = ui::Application::shared().keyWindow()) removeTaggedPanels(*window);
      });
}

bool CommentView::shouldChangeText(ui::TextView& textView, foundation::text::Range range,
                                   const std::string& replacement) {
  // Deleting is always allowed, also when the text is already over the limit; otherwise the user
  // couldn't shorten it.
  if (replacement.empty()) return true;
  return InputLimit{kLimitUnits}.allows(textView.text(), range, replacement);
}

void CommentView::didChange(ui::TextView& textView) {
  updatePlaceHolder();
  const bool chinese = textView.inputLanguage() == kChineseInputLanguage;
  std::int64_t units = AppGeneral::lenghtWithString(textView.text());
  // With the Chinese keyboard, marked text is still being composed, and replacing the text would
  // break that off. The cut waits for the change that ends the composition.
  if (units > kLimitUnits && (!chinese || !textView.hasMarkedText())) {
    textView.setText(InputLimit{kLimitUnits}.cut(textView.text(), chinese));
  }
  updatePlaceHolder();
  // The count is of the text before any cut, as the user last saw it.
  const long shown = units <= kLimitUnits + 1 ? static_cast<long>(units / 2) : 200L;
  labelLimit_->setText(foundation::format("%ld/200", shown));
}

void CommentView::didBeginEditing(ui::TextView&) { updatePlaceHolder(); }

void CommentView::didEndEditing(ui::TextView&) { updatePlaceHolder(); }

void CommentView::updatePlaceHolder() {
  // Reads the text view itself, so it is right after typing as well as after a cut.
  if (labelPlaceHolder_ && textView_) labelPlaceHolder_->setHidden(!textView_->text().empty());
}
