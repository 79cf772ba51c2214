/*
 * Runs the gift picker from opening to hand-over. ShowGiftScroPage puts an empty panel on the key
 * window and requests the catalogue; the reply fills arrayGift_, and createButtons then builds the
 * grid, the bottom bar and the dimmed cover. Tags link buttons to data: a gift button carries its
 * index plus kGiftTagBase, a count row the count itself. Taps settle giftNow_ and coutNow_, which
 * btnGiveClicked passes to the opener. The count list is a separate overlay that exists while
 * scroviewCount_ is set, and most other actions dismiss it.
 */
#include "app/shell/views/ShowGiftView.h"

#include <cmath>
#include <string>

#include "app/shell/models/GiftMD.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/net/NetWorkConnect.h"
#include "platform/foundation/format.h"
#include "platform/services/analytics.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace {

constexpr double kGiftFontSize = 13;
// Shared by three layouts: the grid stops this far above the bottom edge, the bar fills the gap,
// and the count list comes to rest on top of it.
constexpr double kBarHeight = 50;
constexpr double kCountRowHeight = 40;
constexpr double kCountListWidth = 200;

ui::Size giftScreenSize() { return ui::Screen::main().bounds().size; }

// The cell height and the label frames both use this value, so a change of font size keeps them
// matched.
double giftLineHeight() { return ui::Font::system(kGiftFontSize).lineHeight(); }

std::shared_ptr<ui::Label> giftLabel(ui::Rect frame, std::string text, ui::Color color, ui::TextAlignment alignment) {
  auto label = foundation::make<ui::Label>(frame);
  label->setText(std::move(text));
  label->setFont(ui::Font::system(kGiftFontSize));
  label->setTextColor(color);
  label->setTextAlignment(alignment);
  return label;
}

}  // namespace

// Built on the first call and then shared. The order here is the order of the rows, and the size
// sets the list height: 8 entries give 8 * 40 + 10 = 330. A count also becomes a button tag, so it
// must fit in an int.
const std::vector<ShowGiftView::CountCaption>& ShowGiftView::countTable() {
  static const std::vector<CountCaption> table{
      {1314, "一生一世"}, {619, "到永久"}, {520, "我爱你"},  {361, "想念你"},
      {147, "一世情"},    {66, "一切顺利"}, {39, "谢谢你"}, {10, "十全十美"},
  };
  return table;
}

// The event is logged even when there is no key window and null is returned. The page and the
// callback are set before the request starts, because the reply handler reads page_.
std::shared_ptr<ShowGiftView> ShowGiftView::ShowGiftScroPage(int page, Clicked clicked) {
  services::Analytics::shared().event("GiftClicked");
  auto window = ui::Application::shared().keyWindow();
  if (!window) return nullptr;
  if (auto old = window->viewWithTag(kPanelTag)) old->removeFromSuperview();
  auto panel = foundation::make<ShowGiftView>(window->bounds());
  window->addSubview(panel);
  window->bringSubviewToFront(panel.get());
  panel->setTag(kPanelTag);
  panel->setPage(page);
  panel->setClicked(std::move(clicked));
  panel->getGiftList();
  return panel;
}

void ShowGiftView::getGiftList() {
  // The request holds the panel until its answer, as the panel is not shown before it.
  auto self = this->self<ShowGiftView>();
  NetWorkConnect::manager()->postDataWith(foundation::Value::object(), kGiftListPath,
                                          [self](const foundation::Value& reply, const auto&) { self->onGiftList(reply); });
}

// A failed reply removes the panel without running the opener's callback. On success the grid must
// exist before scroViewToAngelGuard moves it, hence the order of the calls.
void ShowGiftView::onGiftList(const foundation::Value& reply) {
  const auto model = GiftMD::modelObjectWithDictionary(reply);
  if (resultCode(model->result()) != kResultSuccess) {
    // Nothing to pick from: the transparent cover must not stay over the window.
    removeFromSuperview();
    return;
  }
  arrayGift_ = model->items();
  createButtons();
  if (page_ != 0) scroViewToAngelGuard();
}

// Replaces an earlier bottom area, so a second call does not stack two. setScroviewGift has to
// come before setBottomButtons, since it computes the bottomHeight_ that places the bar.
void ShowGiftView::createButtons() {
  if (viewBottom_) viewBottom_->removeFromSuperview();
  const ui::Size screen = giftScreenSize();
  // The height of 300 is provisional; setScroviewGift sets the real one before the slide starts.
  viewBottom_ = foundation::make<ui::View>(ui::Rect{0, bounds().height(), screen.width, 300});
  viewBottom_->setBackgroundColor(ui::Color::white(0.1, 0.6));
  addSubview(viewBottom_);
  setScroviewGift();
  setBottomButtons();
  std::weak_ptr<ui::View> bottom = viewBottom_;
  // Read after setScroviewGift, so that the area rises by its final height and ends flush with the
  // screen's bottom edge.
  const ui::Rect shown{0, screen.height - bottomHeight_, screen.width, bottomHeight_};
  ui::View::animate(kAnimationDuration, [bottom, shown] {
    if (auto view = bottom.lock()) {
      view->setAlpha(1);
      view->setFrame(shown);
    }
  });
  // Called by hand, as this panel is built in code. The dimming and the closing tap thus arrive
  // together with the content, not while the request is pending.
  awakeFromNib();
}

void ShowGiftView::awakeFromNib() {
  ui::View::awakeFromNib();
  setBackgroundColor(ui::Color::white(0.638, 0.314));
  // The recognizer is added once, even if this method runs again; a second one would run
  // tapClicked twice for a tap.
  if (!tap_) {
    tap_ = foundation::make<ui::TapGestureRecognizer>();
    tap_->addTarget(weakSelf<ShowGiftView>(), &ShowGiftView::tapClicked);
    tap_->setDelegate(weakSelf<ShowGiftView>());
    addGestureRecognizer(tap_);
  }
  coutNow_ = 1;
}

void ShowGiftView::setScroviewGift() {
  const ui::Size screen = giftScreenSize();
  // Takes off two side margins of 20 and three gaps of 15, then splits the rest into four columns.
  // A 375-wide screen gives (375 - 85) / 4 = 72.5.
  const double w = (screen.width - 40 - 45) * 0.25;
  const double lineHeight = giftLineHeight();
  const double h = w + 2 * lineHeight;
  // Two rows take 2 * h; the other 110 hold the top inset of 15, the row gap of 10, the page dots
  // and the bar. The dots start at 2 * h + 30, below the grid's end at 2 * h + 25, and the bar
  // starts at 2 * h + 60.
  bottomHeight_ = 2 * h + 10 + 30 + 70;
  // The same size as the shown frame but just below the screen, where hiddenShareView slides the
  // area.
  hiddenFrame_ = {0, screen.height, screen.width, bottomHeight_};
  viewBottom_->setFrame({0, bounds().height(), screen.width, bottomHeight_});

  const int count = static_cast<int>(arrayGift_.size());
  // Rounds up, so 9 gifts need 2 pages and an empty catalogue gives 0.
  const int pages = (count + kGiftsPerPage - 1) / kGiftsPerPage;
  scroviewGift_ = foundation::make<ui::ScrollView>(ui::Rect{0, 0, screen.width, bottomHeight_ - kBarHeight});
  scroviewGift_->setContentSize({pages * screen.width, bottomHeight_ - kBarHeight});
  scroviewGift_->setPagingEnabled(true);
  scroviewGift_->setShowsHorizontalScrollIndicator(false);
  scroviewGift_->setDelegate(weakSelf<ShowGiftView>());
  viewBottom_->addSubview(scroviewGift_);
  for (int k = 0; k < count; ++k) {
    const int page = k / kGiftsPerPage;
    const int place = k % kGiftsPerPage;
    // Gift 13 is place 5 of page 1, so column 1, row 1. With a screen width of 375 and w of 72.5,
    // x is 375 + 20 + 87.5 = 482.5 and y is 15 + h + 10.
    const ui::Rect frame{page * screen.width + 20 + (w + 15) * (place % 4), 15 + (h + 10) * (place / 4), w, h};
    scroviewGift_->addSubview(messageView(frame, kGiftTagBase + k, *arrayGift_[static_cast<size_t>(k)]));
  }

  pageControl_ = foundation::make<ui::PageControl>(ui::Rect{0, bottomHeight_ - 80, screen.width, 20});
  pageControl_->setCurrentPageIndicatorTintColor(ui::Color::hex("ff386f"));
  pageControl_->setPageIndicatorTintColor(ui::Color::white());
  pageControl_->setNumberOfPages(pages);
  pageControl_->setCurrentPage(0);
  viewBottom_->addSubview(pageControl_);
}

// One grid cell: a square picture button with the name and price lines under it. The cell is the
// button's direct superview, which btnClicked relies on to colour the whole tile.
std::shared_ptr<ui::View> ShowGiftView::messageView(ui::Rect frame, int tag, const GiftItems& model) {
  const double w = frame.width();
  const double lineHeight = giftLineHeight();
  auto cell = foundation::make<ui::View>(frame);
  cell->layer().setCornerRadius(5);
  cell->setTag(tag);

  auto button = foundation::make<ui::Button>(ui::Rect{0, 0, w, w});
  button->setImageEdgeInsets({8, 8, 8, 8});
  button->setImage(ui::Image::named(model.giftCode()));
  button->setTag(tag);
  button->addTarget(weakSelf<ShowGiftView>(), &ShowGiftView::btnClicked, ui::ControlEvent::TouchUpInside);
  cell->addSubview(button);

  auto name = giftLabel({0, w, w, lineHeight}, model.giftName(), ui::Color::hex("ffe5b2"), ui::TextAlignment::Center);
  name->setTag(10);
  cell->addSubview(name);
  // The price loses its fraction rather than being rounded, so 9.9 reads as 9.
  auto price = giftLabel({0, w + lineHeight, w, lineHeight},
                         foundation::format("%ld金币", static_cast<long>(std::trunc(model.price()))), ui::Color::white(),
                         ui::TextAlignment::Center);
  price->setTag(10);
  cell->addSubview(price);
  return cell;
}

void ShowGiftView::setBottomButtons() {
  const double width = giftScreenSize().width;
  auto bar = foundation::make<ui::View>(ui::Rect{0, bottomHeight_ - kBarHeight, width, kBarHeight});
  bar->setBackgroundColor(ui::Color::white());
  viewBottom_->addSubview(bar);

  btnGift_ = foundation::make<ui::Button>(ui::Rect{25, 5, width - 80 - 50, 40});
  btnGift_->setBackgroundColor(ui::Color::clear());
  btnGift_->layer().setBorderColor(ui::Color::red());
  btnGift_->layer().setBorderWidth(0.2);
  btnGift_->layer().setCornerRadius(8);
  btnGift_->setTitle(kNoGiftText);
  btnGift_->setTitleColor(ui::Color::red());
  btnGift_->titleLabel().setFont(ui::Font::system(14));
  btnGift_->addTarget(weakSelf<ShowGiftView>(), &ShowGiftView::btnSelectCoutClicked, ui::ControlEvent::TouchUpInside);
  bar->addSubview(btnGift_);

  auto give = foundation::make<ui::Button>(ui::Rect{width - 90, 0, 90, kBarHeight});
  give->setBackgroundImage(ui::Image::named("hong"));
  give->setTitle("赠送");
  give->setTitleColor(ui::Color::white());
  give->titleLabel().setFont(ui::Font::system(16));
  give->addTarget(weakSelf<ShowGiftView>(), &ShowGiftView::btnGiveClicked, ui::ControlEvent::TouchUpInside);
  bar->addSubview(give);
}

// Uses the first gift whose code contains either marker; at index 17 that is page 17 / 8 = 2. With
// no match the grid stays on page 0. The dots are set here too, because otherwise they follow only
// the end of a user's swipe.
void ShowGiftView::scroViewToAngelGuard() {
  int page = 0;
  for (size_t k = 0; k < arrayGift_.size(); ++k) {
    const std::string code = arrayGift_[k]->giftCode();
    if (code.find("gift_61") != std::string::npos || code.find("gift_62") != std::string::npos) {
      page = static_cast<int>(k) / kGiftsPerPage;
      break;
    }
  }
  scroviewGift_->setContentOffset({page * scroviewGift_->frame().width(), scroviewGift_->contentOffset().y});
  pageControl_->setCurrentPage(page);
}

// Picks a gift and resets the count to 1, even when the same gift is tapped again. The old tile is
// cleared before the new one is coloured, so tapping the selected tile leaves it highlighted.
void ShowGiftView::btnClicked(ui::Button& sender) {
  hiddenCountView();
  const int index = sender.tag() - kGiftTagBase;
  if (index < 0 || index >= static_cast<int>(arrayGift_.size())) return;
  giftNow_ = arrayGift_[static_cast<size_t>(index)];
  if (auto previous = giftSelect_.lock(); previous && previous->superview()) {
    previous->superview()->setBackgroundColor(ui::Color::clear());
  }
  // Held weakly, since the grid owns the button; once the grid is gone, the lock above yields null
  // and there is nothing to clear.
  giftSelect_ = sender.weakSelf<ui::Button>();
  if (sender.superview()) sender.superview()->setBackgroundColor(ui::Color::hex("ff386f"));
  coutNow_ = 1;
  showCountTitle();
}

// Needs giftNow_ to be set; both callers make sure of that first.
void ShowGiftView::showCountTitle() {
  btnGift_->setTitle(foundation::format("%@   x%ld", giftNow_->giftName(), static_cast<long>(coutNow_)));
}

void ShowGiftView::btnSelectCoutClicked(ui::Button&) {
  if (!giftNow_) {
    AppGeneral::showMessage(kNoGiftText, 0.4);
    return;
  }
  setScroviewCount();
}

// Works as a toggle: with a list already up, it starts the dismissal instead. The list starts
// transparent below the screen and rises to its place.
void ShowGiftView::setScroviewCount() {
  if (scroviewCount_) {
    hiddenCountView();
    return;
  }
  const ui::Size screen = giftScreenSize();
  const auto& table = countTable();
  heightCount_ = static_cast<double>(table.size()) * kCountRowHeight + 10;
  const double x = (screen.width - kCountListWidth) * 0.5;
  scroviewCount_ = foundation::make<ui::ScrollView>(ui::Rect{x, screen.height, kCountListWidth, heightCount_});
  scroviewCount_->setAlpha(0);
  auto rows = foundation::make<ui::View>(ui::Rect{0, 0, kCountListWidth, heightCount_ - 10});
  rows->layer().setCornerRadius(5);
  rows->setClipsToBounds(true);
  scroviewCount_->addSubview(rows);
  for (size_t i = 0; i < table.size(); ++i) {
    auto row = foundation::make<ui::Button>(ui::Rect{0, kCountRowHeight * static_cast<double>(i), kCountListWidth,
                                                     kCountRowHeight});
    row->setBackgroundColor(ui::Color::white());
    // The tag carries the count itself, not a row index; btnCountClicked stores it directly in
    // coutNow_.
    row->setTag(static_cast<int>(table[i].count));
    row->addSubview(giftLabel({10, 0, 60, kCountRowHeight}, std::to_string(table[i].count), ui::Color::red(),
                              ui::TextAlignment::Left));
    row->addSubview(giftLabel({10, 0, 180, kCountRowHeight}, table[i].caption, ui::Color::hex("3c3f41"),
                              ui::TextAlignment::Right));
    row->addTarget(weakSelf<ShowGiftView>(), &ShowGiftView::btnCountClicked, ui::ControlEvent::TouchUpInside);
    rows->addSubview(row);
  }
  // Added to the panel rather than to the bottom area, because it reaches above the bar and
  // hiddenCountView later sends it behind that area.
  addSubview(scroviewCount_);
  bringSubviewToFront(scroviewCount_.get());
  std::weak_ptr<ui::ScrollView> list = scroviewCount_;
  // The lower edge meets the top of the bar. On a 667-high screen the list's top is at 667 - 330 -
  // 50 = 287.
  const ui::Rect risen{x, screen.height - heightCount_ - kBarHeight, kCountListWidth, heightCount_};
  ui::View::animate(kAnimationDuration, [list, risen] {
    if (auto view = list.lock()) {
      view->setAlpha(1);
      view->setFrame(risen);
    }
  });
}

void ShowGiftView::btnCountClicked(ui::Button& sender) {
  if (giftNow_) {
    coutNow_ = sender.tag();
    showCountTitle();
  }
  hiddenCountView();
}

// Without a chosen gift the panel stays open and shows a hint. Otherwise the closing animation is
// started first, then the opener gets the gift and count.
void ShowGiftView::btnGiveClicked() {
  hiddenCountView();
  if (!giftNow_) {
    AppGeneral::showMessage(kNoGiftText, 0.3);
    return;
  }
  hiddenShareView();
  if (clicked_) clicked_(giftNow_, coutNow_);
}

void ShowGiftView::tapClicked() { hiddenShareView(); }

// Slides the bottom area down while the whole panel fades, and leaves the window when the
// animation ends. The blocks hold the panel weakly, so they do nothing if it has already gone, for
// example when a new panel replaced it.
void ShowGiftView::hiddenShareView() {
  std::weak_ptr<ShowGiftView> weak = weakSelf<ShowGiftView>();
  const ui::Rect hidden = hiddenFrame_;
  ui::View::animate(
      kAnimationDuration,
      [weak, hidden] {
        auto panel = weak.lock();
        if (!panel) return;
        if (panel->viewBottom_) panel->viewBottom_->setFrame(hidden);
        panel->setAlpha(0);
      },
      [weak](bool) {
        if (auto panel = weak.lock()) panel->removeFromSuperview();
      });
}

// Does nothing without a list, so callers need not check. scroviewCount_ stays set until the
// animation completes, and until then setScroviewCount will not build another list.
void ShowGiftView::hiddenCountView() {
  if (!scroviewCount_) return;
  std::weak_ptr<ShowGiftView> weak = weakSelf<ShowGiftView>();
  std::weak_ptr<ui::ScrollView> list = scroviewCount_;
  const ui::Size screen = giftScreenSize();
  const ui::Rect gone{(screen.width - kCountListWidth) * 0.5, screen.height, kCountListWidth, 0};
  ui::View::animate(
      kAnimationDuration,
      [weak, list, gone] {
        auto panel = weak.lock();
        auto view = list.lock();
        if (!panel || !view) return;
        // Puts the list behind the bottom area, so it sinks out of sight there instead of sliding
        // over the bar.
        panel->sendSubviewToBack(view.get());
        view->setFrame(gone);
        view->setAlpha(0);
      },
      [weak, list](bool) {
        auto view = list.lock();
        if (!view) return;
        view->removeFromSuperview();
        // Clears the member only if it still refers to this list, so a late completion cannot drop
        // a different one.
        if (auto panel = weak.lock(); panel && panel->scroviewCount_ == view) panel->scroviewCount_ = nullptr;
      });
}

bool ShowGiftView::shouldBegin(ui::GestureRecognizer& gesture) {
  // Touches in the bottom area belong to its buttons; only a tap above it closes the panel.
  return viewBottom_ && gesture.locationIn(viewBottom_.get()).y < 0;
}

// The grid is the one scroll view with this delegate, so paging through gifts dismisses the count
// list, while scrolling the list itself does not.
void ShowGiftView::didScroll(ui::ScrollView&) { hiddenCountView(); }

void ShowGiftView::didEndDecelerating(ui::ScrollView& scroll) {
  const double width = scroll.frame().width();
  // The offset at rest divided by the page width gives the page: 750 / 375 = 2. The check avoids
  // dividing by a zero width.
  if (width > 0) pageControl_->setCurrentPage(static_cast<int>(scroll.contentOffset().x / width));
}
