/*
 * Shows the partner of a finished call with two answer buttons, posts the chosen answer and then
 * leaves. The partner has to be set before the view loads, because the picture and name are read
 * once in viewDidLoad; the chat id is read only when an answer is sent. Both buttons end in
 * evaluate, and a successful reply leads after a short wait to btnLeftClicked, the same way out as
 * the "X" button. The network and timer callbacks hold the screen weakly, so closing it early is
 * allowed.
 */
#include "app/calls/EvaluationVC.h"

#include <string_view>

#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/PersonInfoModel.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/value.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

namespace {

constexpr double kEvalHeadSide = 80;
constexpr double kEvalHeadTop = 104;
constexpr double kEvalNameGap = 10;
constexpr double kEvalNameHeight = 40;
constexpr double kEvalRowGap = 30;
constexpr double kEvalRowHeight = 85;
constexpr double kEvalButtonSide = 55;
constexpr double kEvalButtonGap = 60;
constexpr double kEvalCaptionHeight = 30;
constexpr const char* kEvalTitle = "通话评价";
constexpr const char* kEvalDone = "评价成功";
constexpr const char* kEvalChatScreen = "ChatViewController";

}  // namespace

void EvaluationVC::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setBackgroundImg();
  setNavStaus(1, kEvalTitle, false);
  addImageItemWithTitle("", "X", &EvaluationVC::btnLeftClicked, true);

  const double width = ui::Screen::main().bounds().width();
  // On a screen 375 wide the head starts at x (375 - 80) / 2 = 147.5 and ends at y 184; the name
  // then spans 194 to 234 and the answer row starts at 264.
  imgHead_ = foundation::make<ui::ImageView>(ui::Rect{(width - kEvalHeadSide) / 2, kEvalHeadTop, kEvalHeadSide, kEvalHeadSide});
  imgHead_->layer().setCornerRadius(kEvalHeadSide / 2);
  imgHead_->layer().setMasksToBounds(true);
  // Without a partner the address is empty and "logo" is passed as the placeholder.
  ui::WebImage::setImage(*imgHead_, personMD_ ? personMD_->headImage() : "", ui::Image::named("logo"));
  view()->addSubview(imgHead_);

  labelName_ = foundation::make<ui::Label>(ui::Rect{0, imgHead_->frame().maxY() + kEvalNameGap, width, kEvalNameHeight});
  labelName_->setNumberOfLines(2);
  labelName_->setTextAlignment(ui::TextAlignment::Center);
  labelName_->setTextColor(ui::Color::white());
  labelName_->setFont(ui::Font::system(15));
  labelName_->setText(personMD_ ? personMD_->nickName() : "");
  view()->addSubview(labelName_);

  auto row = foundation::make<ui::View>(ui::Rect{0, labelName_->frame().maxY() + kEvalRowGap, width, kEvalRowHeight});
  // 170 is the width of both buttons and the gap, 55 + 60 + 55, and must follow those constants
  // when they change. At width 375 the cells start at 102.5 and 217.5.
  const double left = (width - 170) / 2;
  btnLike_ = addAnswerButton(*row, "focus_on_3", "喜欢", left, &EvaluationVC::likeClicked);
  btnDislike_ = addAnswerButton(*row, "love_no", "不喜欢", left + kEvalButtonSide + kEvalButtonGap,
                                &EvaluationVC::dislikeClicked);
  view()->addSubview(row);
}

// Builds a cell with the picture on top and the caption along the bottom edge, and returns only
// the button; the row keeps the cell. The picture for the selected state is found by name, so
// "love_no" needs a "love_no_yes" beside it.
std::shared_ptr<ui::Button> EvaluationVC::addAnswerButton(ui::View& row, const std::string& image,
                                                          const std::string& caption, double x,
                                                          void (EvaluationVC::*action)()) {
  auto cell = foundation::make<ui::View>(ui::Rect{x, 0, kEvalButtonSide, kEvalRowHeight});
  auto button = foundation::make<ui::Button>();
  button->setFrame({0, 0, kEvalButtonSide, kEvalButtonSide});
  button->setImage(ui::Image::named(image), ui::ControlState::Normal);
  button->setImage(ui::Image::named(image + "_yes"), ui::ControlState::Selected);
  button->addTarget(weakSelf<EvaluationVC>(), action, ui::ControlEvent::TouchUpInside);
  auto label = foundation::make<ui::Label>(ui::Rect{0, kEvalRowHeight - kEvalCaptionHeight, kEvalButtonSide, kEvalCaptionHeight});
  label->setFont(ui::Font::system(14));
  label->setTextColor(ui::Color::white());
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(caption);
  cell->addSubview(button);
  cell->addSubview(label);
  row.addSubview(cell);
  return button;
}

void EvaluationVC::evaluate(int eval) {
  HYActivityIndicator::startActivityAnimation(*view());
  const foundation::Value params{{"chat_id", chatID_}, {"eval", eval}};
  std::weak_ptr<EvaluationVC> weak = weakSelf<EvaluationVC>();
  NetWorkConnect::manager()->postDataWith(params, kEvaluatePath, [weak](const foundation::Value& reply, const auto&) {
    // Stopped before the result is looked at, so that a failed request does not leave the
    // indicator running.
    HYActivityIndicator::stopActivityAnimation();
    // Anything but a success was told by the request layer; the user may answer again.
    if (replyResult(reply) != kResultSuccess) return;
    AppGeneral::showMessage(kEvalDone, kDoneToastSeconds);
    dispatch::Queue::main().after(kLeaveDelay, [weak] {
      // The user may have left during the wait; then the weak pointer is empty or the screen has
      // no navigation controller, and nothing is popped.
      if (auto screen = weak.lock()) screen->btnLeftClicked();
    });
  });
}

void EvaluationVC::btnLeftClicked() {
  auto navigation = navigationController();
  if (!navigation) return;
  const auto& stack = navigation->viewControllers();
  // Searched from the bottom of the stack, so with several chat screens the lowest one is chosen.
  for (const auto& screen : stack) {
    if (std::string_view(screen->className()) == kEvalChatScreen) {
      navigation->popToViewController(screen.get(), true);
      return;
    }
  }
  // The screen under the call screen, which lies under this one.
  if (stack.size() >= 3) {
    // With four screens, root, A, call and this one, index 4 - 3 = 1 gives A. Fewer than three
    // leave no such index, hence the pop to the root.
    navigation->popToViewController(stack[stack.size() - 3].get(), true);
  } else {
    navigation->popToRootViewController(true);
  }
}
