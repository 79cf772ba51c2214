/*
 * Shows one caught bottle in a single table row and sends the user's choice about it to the
 * server. viewDidLoad() copies the display values from the BottleMD into a DriftDetailsMD, because
 * the cell draws from that type; the requests go on using the BottleMD. Replying and throwing back
 * both end in onAnswer(), which leaves the screen on success. The bottle has to be set before the
 * view loads, as the copy is made only then.
 */
#include "app/discovery/bottles/ScoopVC.h"

#include <vector>

#include "app/shell/links/PersonScreen.h"

#include "app/discovery/bottles/BottleText.h"
#include "app/discovery/bottles/SecertDetailCell.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "platform/base/dispatch.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/reusable_cell.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kScoopEmptySeconds = 0.5;
// Shorter than kLeaveDelay, 0.3 against 0.4 seconds, so the toast's time is up before the screen
// closes.
constexpr double kScoopDoneSeconds = 0.3;

}  // namespace

void ScoopVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  // Without a bottle an empty one is used, as the methods below dereference bottleMD_ freely.
  if (!bottleMD_) bottleMD_ = foundation::make<BottleMD>();
  // Filled before the table is set up, since cellForRow() and heightForRow() read it without a
  // null check. Only four values are copied; names, catcher and reply stay missing and read "", or
  // "(null)" for ids.
  driftDetails_ = foundation::make<DriftDetailsMD>();
  driftDetails_->setBottleImage(bottleMD_->bottleImage());
  driftDetails_->setBottleText(bottleMD_->bottleText());
  driftDetails_->setSenderHeadImage(bottleMD_->headImage());
  driftDetails_->setSenderId(bottleMD_->senderId());

  setNavStaus(1, "扔一个", true);
  setTableViewWithtytle(ui::TableViewStyle::Plain, false);
  tableView()->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
  tableView()->setSeparatorColor(ui::Color::hex("e5e5e5"));
  setBottomBtns();
}

void ScoopVC::setBottomBtns() {
  const auto [width, height] = ui::Screen::main().bounds().size;
  viewBottom_ = foundation::make<ui::View>(ui::Rect{0, height - kBarHeight, width, kBarHeight});
  viewBottom_->setBackgroundColor(ui::Color::clear());
  const char* titles[] = {"扔回海里", "回复"};
  for (int i = 0; i < 2; ++i) {
    // The product is a double, so halves are exact: on a 375-wide screen the buttons start at 0
    // and 187.5.
    auto button = foundation::make<ui::Button>(ui::Rect{i * width / 2, 0, width / 2, kBarHeight});
    button->setTitle(titles[i]);
    button->setTag(100 + i);
    button->titleLabel().setFont(ui::Font::named("Helvetica-Bold", 15));
    button->setTitleColor(ui::Color::white());
    button->setBackgroundImage(ui::Image::named("hong"));
    button->addTarget(weakSelf<ScoopVC>(), &ScoopVC::buttonClicked, ui::ControlEvent::TouchUpInside);
    viewBottom_->addSubview(button);
  }
  // Centred on the seam between the buttons: at width 375 it runs from 186.75 to 188.25. It is
  // added after them so that it lies on top.
  auto divider = foundation::make<ui::ImageView>(ui::Rect{(width - 1.5) / 2, 0, 1.5, kBarHeight});
  divider->setImage(ui::Image::named("write"));
  viewBottom_->addSubview(divider);
  view()->addSubview(viewBottom_);
  view()->bringSubviewToFront(viewBottom_.get());
  // An empty footer as high as the bar lets the row scroll clear of the buttons that cover the
  // table's bottom.
  tableView()->setTableFooterView(foundation::make<ui::View>(ui::Rect{0, 0, width, kBarHeight}));
}

// The row appears only for a bottle whose own result is success; otherwise the table stays empty.
int ScoopVC::numberOfRows(ui::TableView&, int) { return bottleMD_ && resultCode(bottleMD_->result()) == kResultSuccess ? 1 : 0; }

std::shared_ptr<ui::TableViewCell> ScoopVC::cellForRow(ui::TableView& table, ui::IndexPath) {
  auto cell = ui::reusableOrLoadedCell<SecertDetailCell>(table, SecertDetailCell::kIdentifier,
                                                         SecertDetailCell::kLayoutName);
  if (!cell) return cell;
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  cell->setDriftDetails(*driftDetails_, true);
  cell->setWeakCtrl(weakSelf<BaseViewController>());
  auto& head = *cell->imgHead();
  head.setUserInteractionEnabled(true);
  // A reused cell still carries its earlier tap, which would open the page twice. The loop walks a
  // copy because removing a recognizer changes the head's own list.
  for (const auto& gesture : std::vector(head.gestureRecognizers())) head.removeGestureRecognizer(gesture.get());
  auto tap = foundation::make<ui::TapGestureRecognizer>();
  tap->addTarget(weakSelf<ScoopVC>(), &ScoopVC::tapClicked);
  head.addGestureRecognizer(tap);
  return cell;
}

double ScoopVC::heightForRow(ui::TableView&, ui::IndexPath) {
  // The text, the image and the true flag have to match what cellForRow() hands the cell, or the
  // height would belong to another layout.
  return SecertDetailCell::cellHeightWithContent(driftDetails_->bottleText(), driftDetails_->bottleImage(), true);
}

void ScoopVC::tapClicked() {
  PersonScreen::push(*this, bottleMD_->senderId());
}

void ScoopVC::buttonClicked(ui::Button& button) {
  // The choice goes by title, not tag: any title other than this one throws the bottle back, so
  // renaming the button in setBottomBtns() means changing this test too.
  if (button.title() == "回复") {
    showCommentView(kReplyPlaceHolder);
  } else {
    throwBack();
  }
}

void ScoopVC::showCommentView(const std::string& placeHolder) {
  std::weak_ptr<ScoopVC> weak = weakSelf<ScoopVC>();
  CommentView::ShowComment(placeHolder, [weak](const std::optional<std::string>& text) {
    if (auto screen = weak.lock()) screen->saveComment(text);
  });
}

void ScoopVC::saveComment(const std::optional<std::string>& text) {
  // No value ends quietly, whereas a blank text gets a message. The check must come before the
  // dereference below.
  if (!text) return;
  const std::string content = bottle_text::trimSpacesAndTabs(*text);
  if (content.empty()) {
    AppGeneral::showMessage(CommentView::kEmptyText, kScoopEmptySeconds);
    return;
  }
  HYActivityIndicator::startActivityAnimation(*view());
  std::weak_ptr<ScoopVC> weak = weakSelf<ScoopVC>();
  // The trimmed text is sent, not the text as typed.
  NetWorkConnect::manager()->postDataWith(
      foundation::Value{{"content", content}, {"id", bottleMD_->internalBaseClassIdentifier()}}, kReplyDriftBottlePath,
      [weak](const foundation::Value& reply, const auto&) {
        if (auto screen = weak.lock()) screen->onAnswer(reply, kReplied);
      });
}

void ScoopVC::throwBack() {
  HYActivityIndicator::startActivityAnimation(*view());
  std::weak_ptr<ScoopVC> weak = weakSelf<ScoopVC>();
  NetWorkConnect::manager()->postDataWith(foundation::Value{{"id", bottleMD_->internalBaseClassIdentifier()}},
                                          kThrowBackBottlePath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            if (auto screen = weak.lock()) screen->onAnswer(reply, kThrownBack);
                                          });
}

// The request client shows the server's message for a refusal; a failure shows nothing. The
// screen stays open for both.
void ScoopVC::onAnswer(const foundation::Value& reply, const char* done) {
  if (replyResult(reply) != kResultSuccess) return;
  AppGeneral::showMessage(done, kScoopDoneSeconds);
  std::weak_ptr<ScoopVC> weak = weakSelf<ScoopVC>();
  // The screen is held weakly during the delay, so if it is destroyed before the 0.4 seconds are
  // over, nothing is closed.
  dispatch::Queue::main().after(kLeaveDelay, [weak] {
    if (auto screen = weak.lock()) screen->btnLeftClicked();
  });
}
