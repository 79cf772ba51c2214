/*
 * Runs the screen where a user types the reason for reporting someone and sends it. Callers set
 * the style and the reported user's id before the view loads, because viewDidLoad reads the style
 * once to pick the title and the length limit. Each edit passes shouldChangeText and then
 * didChange, which share limitCount_ with the counter label. The send button leads to addComment,
 * and a successful reply shows a notice and then leaves through btnLeftClicked.
 */
#include "app/account/person/FeedBackViewController.h"

#include <algorithm>
#include <optional>

#include "app/account/settings/MoreViewController.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/CyHudView.h"
#include "app/shell/categories/InputLimit.h"
#include "app/shell/net/NetWorkConnect.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/format.h"
#include "platform/ui/feedback_view_controller.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kFeedbackHintFont = 13;
constexpr int kReportLimit = 1000;

}  // namespace

void FeedBackViewController::presentServiceFeedback(ui::NavigationController& navigation) {
  auto feedback = foundation::make<ui::FeedbackViewController>();
  feedback->setModalStyle(true);
  navigation.presentViewController(feedback, true, [] {});
}

void FeedBackViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const double width = ui::Screen::main().bounds().width();
  // The limit has to be final before the counter label is filled in below, so the report style
  // raises it in between.
  limitCount_ = 200;
  viewBg_ = foundation::make<ui::View>(ui::Rect{15, 79, width - 30, 200});
  viewBg_->setBackgroundColor(ui::Color::white());
  view()->addSubview(viewBg_);
  textView_ = foundation::make<ui::TextView>(ui::Rect{0, 0, width - 30, 170});
  textView_->setTextContainerInset({2, 0, 0, 2});
  textView_->setDelegate(weakSelf<FeedBackViewController>());
  viewBg_->addSubview(textView_);
  setNavStaus(1, "意见反馈", true);
  if (upStytle_ == kReportStyle) {
    changeTitle("举报");
    limitCount_ = kReportLimit;
  }
  addItemWithTitle<FeedBackViewController>("提交", "", &FeedBackViewController::btnRightClicked, false);
  const std::string hint = "请说明举报原因……";
  labelPlaceHolder_ = foundation::make<ui::Label>(
      ui::Rect{15, 10, width - 60, AppGeneral::sizeAutoline(hint, kFeedbackHintFont, width - 60)});
  labelPlaceHolder_->setFont(ui::Font::system(kFeedbackHintFont));
  labelPlaceHolder_->setNumberOfLines(0);
  labelPlaceHolder_->setTextColor(ui::Color::hex("b6b6b6"));
  labelPlaceHolder_->setText(hint);
  viewBg_->addSubview(labelPlaceHolder_);
  labelCount_ = foundation::make<ui::Label>(ui::Rect{0, 175, width - 45, 20});
  labelCount_->setTextAlignment(ui::TextAlignment::Right);
  labelCount_->setTextColor(ui::Color::hex("b6b6b6"));
  labelCount_->setText(foundation::format("0/%d", limitCount_));
  viewBg_->addSubview(labelCount_);
}

bool FeedBackViewController::shouldChangeText(ui::TextView& view, foundation::text::Range range,
                                               const std::string& replacement) {
  // An empty replacement is a deletion. It passes without a check, so text that is already over
  // the limit can still be shortened.
  if (replacement.empty()) return true;
  // limitCount_ counts ideographs and InputLimit counts units, two per ideograph, so a limit of
  // 1000 becomes 2000 units.
  return InputLimit{2 * limitCount_}.allows(view.text(), range, replacement);
}

void FeedBackViewController::didChange(ui::TextView& view) {
  labelPlaceHolder_->setHidden(!view.text().empty());
  const InputLimit limit{2 * limitCount_};
  const bool chinese = view.inputLanguage() == kChineseInputLanguage;
  // Chinese input is cut only once its composition is committed.
  if (AppGeneral::lenghtWithString(view.text()) > limit.units && !(chinese && view.hasMarkedText())) {
    view.setText(limit.cut(view.text(), chinese));
  }
  showPlaceHolder(view);
  // Measured again because the text may just have been cut. Halving rounds down, so 5 units show
  // as 2. The minimum keeps the counter from passing the limit while an uncommitted composition is
  // still too long.
  const auto length = AppGeneral::lenghtWithString(view.text());
  labelCount_->setText(
      foundation::format("%d/%d", static_cast<int>(std::min<std::int64_t>(limitCount_, length / 2)), limitCount_));
}

void FeedBackViewController::showPlaceHolder(ui::TextView& view) { labelPlaceHolder_->setHidden(!view.text().empty()); }

void FeedBackViewController::btnRightClicked() {
  // In other styles the button sends nothing.
  if (upStytle_ == kReportStyle) addComment();
}

void FeedBackViewController::addComment() {
  if (textView_->text().empty()) {
    CyHudView::showMessage(kEmptyReasonText);
    return;
  }
  NetWorkConnect::manager()->postDataWith(
      foundation::Value{{"user_id", userID_}, {"desc", textView_->text()}}, kReportPath,
      [weak = weakSelf<FeedBackViewController>()](const foundation::Value& reply, const std::optional<net::Error>&) {
        auto self = weak.lock();
        // Without a success result the screen stays open and keeps the typed text.
        if (!self || replyResult(reply) != kResultSuccess) return;
        self->alert_ = foundation::make<ui::AlertView>("提示", replyMessage(reply),
                                                       std::weak_ptr<ui::AlertViewDelegate>{}, "我知道了",
                                                       std::vector<std::string>{});
        self->alert_->show();
        // The alert has no delegate, so leaving does not wait for its button: the screen goes back
        // kReturnDelay seconds after the reply. The weak pointer makes this a no-op if the screen
        // is gone by then.
        dispatch::Queue::main().after(kReturnDelay, [weak] {
          if (auto screen = weak.lock()) screen->btnLeftClicked();
        });
      });
}

void FeedBackViewController::btnLeftClicked() {
  auto navigation = navigationController();
  if (!navigation) return;
  // Returns straight after the pop, since the pop changes the stack this loop walks. With no
  // settings screen below, the loop ends and a single screen is popped.
  for (const auto& screen : navigation->viewControllers()) {
    if (std::dynamic_pointer_cast<MoreViewController>(screen)) {
      navigation->popToViewController(screen.get(), true);
      return;
    }
  }
  navigation->popViewController(true);
}
