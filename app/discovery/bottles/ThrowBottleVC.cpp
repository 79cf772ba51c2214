/*
 * Runs the form for writing a bottle and sending it. The views are stacked from top to bottom,
 * each placed from the frame of the one before. Text, picture paths and the confirmation gather in
 * `dicParameter_`, which is posted as a whole. The server's answer then either ends the screen or
 * opens an alert, and the confirm alert's button leads back into the same post with one more field
 * set.
 */
#include "app/discovery/bottles/ThrowBottleVC.h"

#include <vector>

#include "app/discovery/bottles/BottleText.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/CyHudView.h"
#include "app/shell/links/NamedScreens.h"
#include "app/shell/net/NetWorkConnect.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/text.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/navigation_item.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kThrowEmptySeconds = 0.5;
constexpr double kThrowSentSeconds = 0.4;
constexpr double kThrowLeaveDelay = 0.4;
constexpr double kThrowRulesFontSize = 13;

}  // namespace

void ThrowBottleVC::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavStaus(1, "扔一个", true);
  addImageItemWithTitle("", "send", &ThrowBottleVC::btnSendClicked, false);

  const double width = ui::Screen::main().bounds().width();
  // This position is provisional: setMsgView moves the container below the rules notice.
  viewText_ = foundation::make<ui::View>(ui::Rect{0, 64, width, kContainerHeight});
  viewText_->setBackgroundColor(ui::Color::white());
  textView_ = foundation::make<ui::TextView>(ui::Rect{10, 5, width - 20, kContainerHeight - 10});
  textView_->setFont(ui::Font::system(15));
  textView_->setTextColor(ui::Color::hex("3c3f41"));
  textView_->setDelegate(weakSelf<ThrowBottleVC>());
  labelPlaceHolder_ = foundation::make<ui::Label>(ui::Rect{15, 13, width - 30, 20});
  labelPlaceHolder_->setFont(ui::Font::system(15));
  labelPlaceHolder_->setTextColor(ui::Color::hex("b6b6b6"));
  labelPlaceHolder_->setText(kPlaceHolder);
  viewText_->addSubview(textView_);
  // Added after the text view so that the placeholder lies on top of it.
  viewText_->addSubview(labelPlaceHolder_);
  view()->addSubview(viewText_);
  labelPlaceHolder_->setHidden(!textView_->text().empty());

  // The order matters: setMsgView moves the text container down, and setAppendView places the
  // picture strip from the container's final bottom edge.
  setMsgView();
  setAppendView();
}

void ThrowBottleVC::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // Runs on each appearance, so the text view also takes the focus again when the user comes back
  // from a pushed screen.
  textView_->becomeFirstResponder();
}

void ThrowBottleVC::setMsgView() {
  const double width = ui::Screen::main().bounds().width();
  // Measured with the same font size and width as the label below, or the text could be cut off.
  // The extra 10 on the notice is 5 above and 5 below the label.
  const double height = AppGeneral::sizeAutoline(kRulesText, kThrowRulesFontSize, width - 40);
  viewMsg_ = foundation::make<ui::View>(ui::Rect{0, 64, width, height + 10});
  viewMsg_->setBackgroundColor(ui::Color::hex("ffe5b2"));
  auto label = foundation::make<ui::Label>(ui::Rect{20, 5, width - 40, height});
  label->setText(kRulesText);
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setFont(ui::Font::system(kThrowRulesFontSize));
  label->setTextColor(ui::Color::red());
  label->setNumberOfLines(0);
  viewMsg_->addSubview(label);
  view()->addSubview(viewMsg_);
  viewText_->setFrame({0, viewMsg_->frame().maxY(), width, viewText_->frame().height()});
}

void ThrowBottleVC::setAppendView() {
  // Starts an empty form, so this must run before anything is stored in it.
  dicParameter_ = foundation::Value::object();
  // The screen owns the strip and the strip gets this callback; a strong pointer in it would keep
  // both alive.
  std::weak_ptr<ThrowBottleVC> weak = weakSelf<ThrowBottleVC>();
  appendView_ = AppendImgView::initBaseArray({}, self<ThrowBottleVC>(), [weak](const std::string& paths) {
    if (auto screen = weak.lock()) screen->setViewFrames(paths);
  });
  appendView_->setLimitCount(1);
  appendView_->setImgType("3");
  ui::Rect frame = appendView_->frame();
  frame.origin.y = viewText_->frame().maxY();
  appendView_->setFrame(frame);
  view()->addSubview(appendView_);
  appendView_->setBackgroundColor(ui::Color::clear());
  appendView_->hiddenLabel();
  appendView_->setUpDataArray({});
}

// The strip reports the paths of every uploaded picture; with no picture left the form drops
// the one it held, so that a removed picture is not thrown.
void ThrowBottleVC::setViewFrames(const std::string& paths) {
  // `appendView_` is null until setAppendView has assigned the strip.
  if (appendView_) appendView_->setBackgroundColor(ui::Color::clear());
  if (!paths.empty()) {
    dicParameter_["image"] = paths;
  } else if (dicParameter_.contains("image")) {
    dicParameter_.erase("image");
  }
}

// Counts the paths in the form, which are joined by '|': a missing or empty "image" gives 0, "a"
// gives 1, "a|b" gives 2.
int ThrowBottleVC::CountImgList() const {
  const std::string images = foundation::textOf(foundation::get(dicParameter_, "image"));
  if (images.find('|') == std::string::npos) return images.empty() ? 0 : 1;
  return static_cast<int>(foundation::text::split(images, "|").size());
}

bool ThrowBottleVC::picturesReady() const {
  // Fewer paths in the form than pictures in the strip means that an upload has not reported back
  // yet.
  if (dicParameter_.contains("image") && appendView_ && CountImgList() < appendView_->imgCount()) {
    CyHudView::showMessage(kStillUploading);
    return false;
  }
  return true;
}

// The button is found through the navigation bar instead of being stored. The result is null when
// there is no right item or its custom view is not a button.
std::shared_ptr<ui::Button> ThrowBottleVC::btnSend() const {
  auto item = const_cast<ThrowBottleVC*>(this)->navigationItem().rightBarButtonItem();
  return item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
}

void ThrowBottleVC::btnSendClicked() {
  // Trimming serves the emptiness test as well, so a text of spaces and tabs alone is refused.
  const std::string text = bottle_text::trimSpacesAndTabs(textView_->text());
  if (text.empty()) {
    AppGeneral::showMessage(kEmptyText, kThrowEmptySeconds);
    return;
  }
  // Stored before the upload check; if that check stops the send, the text just stays in the form
  // and the next attempt overwrites it.
  dicParameter_["text"] = text;
  if (!picturesReady()) return;
  AppGeneral::resetButton(btnSend());
  throwDriftBottle();
}

void ThrowBottleVC::throwDriftBottle() {
  // The request may outlast the screen; the weak pointer lets a late answer be dropped.
  std::weak_ptr<ThrowBottleVC> weak = weakSelf<ThrowBottleVC>();
  NetWorkConnect::manager()->postDataWith(dicParameter_, kSendDriftBottlePath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            if (auto screen = weak.lock()) screen->onThrow(reply);
                                          });
}

// A failed request comes without a reply: nothing shows.
void ThrowBottleVC::onThrow(const foundation::Value& reply) {
  // Only three results are acted on here: confirm, coins short and success. Any other leaves the
  // screen unchanged, with the form still filled for another try.
  const std::int64_t result = replyResult(reply);
  const std::string msg = replyMessage(reply);
  if (result == kConfirmNeeded) {
    // Closed as well as dropped: a coin alert left up would offer a button that no longer acts.
    if (alertCoin_) alertCoin_->dismiss(alertCoin_->cancelButtonIndex(), true);
    alertCoin_.reset();
    // Made once and reused. clickedButton recognises an alert by its address, so the one on show
    // must be the one held in the member.
    if (!alertMsg_) {
      alertMsg_ = foundation::make<ui::AlertView>("提示", msg, weakSelf<ThrowBottleVC>(), "取消",
                                                  std::vector<std::string>{"确定"});
    }
    // The price may have changed since the alert was made: it always names this answer's.
    alertMsg_->setMessage(msg);
    alertMsg_->show();
  } else if (result == kResultCoinsShort) {
    // Made on first need, and again after a confirm answer has dropped the earlier one.
    if (!alertCoin_) {
      alertCoin_ = foundation::make<ui::AlertView>("", "当前金币不足,快去购买金币吧", weakSelf<ThrowBottleVC>(), "取消",
                                                   std::vector<std::string>{"去购买"});
    }
    alertCoin_->show();
  } else if (result == kResultSuccess) {
    AppGeneral::showMessage(kSent, kThrowSentSeconds);
    std::weak_ptr<ThrowBottleVC> weak = weakSelf<ThrowBottleVC>();
    // The delay equals the toast's 0.4 seconds, so the message can be read before the screen
    // leaves. If the screen is gone by then, nothing happens.
    dispatch::Queue::main().after(kThrowLeaveDelay, [weak] {
      if (auto screen = weak.lock()) screen->btnLeftClicked();
    });
  }
}

// Any typed character hides the placeholder, even a space that btnSendClicked would trim away.
void ThrowBottleVC::didChange(ui::TextView& textView) { labelPlaceHolder_->setHidden(!textView.text().empty()); }

// Serves both alerts. Cancel leaves the form as it is; the confirm alert posts again, and the coin
// alert opens the coin store.
void ThrowBottleVC::clickedButton(ui::AlertView& alert, int buttonIndex) {
  if (buttonIndex == alert.cancelButtonIndex()) return;
  if (&alert == alertMsg_.get()) {
    // The text goes as typed from here.
    const std::string text = textView_->text();
    if (text.empty()) {
      AppGeneral::showMessage(kEmptyText, kThrowEmptySeconds);
      return;
    }
    dicParameter_["text"] = text;
    if (!picturesReady()) return;
    // Set only after both checks have passed, so a stopped confirmation does not mark the form as
    // confirmed.
    dicParameter_["confirm"] = "1";
    throwDriftBottle();
  } else if (&alert == alertCoin_.get()) {
    shell::pushScreenNamed(*this, kCoinStoreScreen);
  }
}
