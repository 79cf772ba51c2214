/*
 * Lets a user set a new password with a code sent to a mobile number. A valid number is copied
 * when the code is requested, and the code from a successful reply is kept for comparison with the
 * typed one. The complete button then checks code and password and posts the reset with the copied
 * number, not the field's present text. After a successful reset a toast shows, and the screen
 * goes back to the login screen if the navigation stack has one.
 */
#include "app/account/login/SettingPSWViewController.h"

#include <typeinfo>

#include "app/account/login/AccountForm.h"
#include "app/account/login/FieldLimit.h"
#include "app/account/login/LoginViewController.h"
#include "app/account/login/RegisterViewController.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/net/CMD5.h"
#include "app/shell/views/CyHudView.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "platform/base/dispatch.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace {

using foundation::Value;

}  // namespace

void SettingPSWViewController::loadView() {
  using namespace account_form;
  ui::ViewController::loadView();
  constexpr double kSideWidth = 90;
  const auto& root = view();
  const auto target = weakSelf<SettingPSWViewController>();
  // Row positions count from this view's top at 64: the rows at 10, 60 and 110 start at 74, 124
  // and 174 of the root view.
  viewBottom_ = foundation::make<ui::View>(ui::Rect{0, 64, root->bounds().width(), 160});
  root->addSubview(viewBottom_);

  fieldPhone_ = field({kLeft, 10, kWidth - kSideWidth, kFieldHeight}, "请输入手机号码");
  fieldPhone_->setKeyboardType(ui::KeyboardType::NumberPad);
  buttonGetCheck_ = button({kLeft + kWidth - kSideWidth, 10, kSideWidth, kFieldHeight}, kGetCodeTitle,
                           ui::Color::white());
  buttonGetCheck_->setBackgroundColor(rose());
  buttonGetCheck_->addTarget(target, &SettingPSWViewController::btnGetCheckClicked, ui::ControlEvent::TouchUpInside);
  filedCheck_ = field({kLeft, 60, kWidth, kFieldHeight}, "请输入验证码");
  filedCheck_->setKeyboardType(ui::KeyboardType::NumberPad);
  filedPSW_ = field({kLeft, 110, kWidth - kSideWidth, kFieldHeight}, "请输入6-20位字母和数字的新密码");
  buttonSwitch_ = button({kLeft + kWidth - kSideWidth, 110, kSideWidth, kFieldHeight}, "隐藏密码",
                         ui::Color::hex("b6b6b6"));
  // The states are the reverse of the registration form's: here selected means the password is
  // masked, so the selected title offers to show it.
  buttonSwitch_->setTitle("显示密码", ui::ControlState::Selected);
  buttonSwitch_->addTarget(target, &SettingPSWViewController::btnSwithCliked, ui::ControlEvent::TouchUpInside);
  for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{fieldPhone_, buttonGetCheck_, filedCheck_,
                                                                           filedPSW_, buttonSwitch_}) {
    viewBottom_->addSubview(part);
  }
  for (const auto& field : {fieldPhone_, filedCheck_, filedPSW_}) viewBottom_->addSubview(underline(*field));

  const double width = ui::Screen::main().bounds().width();
  // The top is 64 + 160 + 30 = 254; on a screen 320 wide the button is 290 wide, with 15 left on
  // both sides.
  buttonComplete_ = button({15, viewBottom_->frame().maxY() + 30, width - 30, 45}, "完成", ui::Color::hex("b6b6b6"));
  // Selected serves as the ready state, with the grey title turned white; btnCompleteClicked
  // ignores a tap in the other state.
  buttonComplete_->setTitleColor(ui::Color::white(), ui::ControlState::Selected);
  buttonComplete_->addTarget(target, &SettingPSWViewController::btnCompleteClicked, ui::ControlEvent::TouchUpInside);
  root->addSubview(buttonComplete_);
}

void SettingPSWViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::white());
  setNavStaus(1, "密码找回", true);
  // setUpTimerOpenState and isAnimating use the countdown without a null check, so they must not
  // run before this.
  countdown_ = std::make_unique<ResendCountdown>(buttonGetCheck_);
  std::weak_ptr<SettingPSWViewController> weak = weakSelf<SettingPSWViewController>();
  for (const auto& field : {fieldPhone_, filedCheck_, filedPSW_}) {
    field->setDelegate(weak);
    field_limit::observeChanges(this, field, [weak](const foundation::Notification& notification) {
      if (auto self = weak.lock()) self->textDidChange(notification);
    });
  }
  updateCompleteButton();
}

std::optional<InputLimit> SettingPSWViewController::limitOf(const ui::TextField& field) const {
  if (&field == fieldPhone_.get()) return kPhoneFieldLimit;
  if (&field == filedCheck_.get()) return kCheckFieldLimit;
  if (&field == filedPSW_.get()) return kPasswordFieldLimit;
  return std::nullopt;
}

bool SettingPSWViewController::shouldChangeCharacters(ui::TextField& field, foundation::text::Range range,
                                                      const std::string& replacement) {
  const auto limit = limitOf(field);
  return !limit || limit->allows(field.text(), range, replacement);
}

void SettingPSWViewController::textDidChange(const foundation::Notification& notification) {
  auto field = std::dynamic_pointer_cast<ui::TextField>(notification.sender);
  if (!field) return;
  if (const auto limit = limitOf(*field)) field_limit::cutAfterChange(*field, *limit);
  updateCompleteButton();
}

void SettingPSWViewController::updateCompleteButton() {
  // Tests for emptiness alone; format and match are left to the tap, so the button can look ready
  // while a check would still fail. The phone field does not count because the reset uses
  // strPhoneNum_.
  buttonComplete_->setSelected(!filedCheck_->text().empty() && !filedPSW_->text().empty());
}

void SettingPSWViewController::btnGetCheckClicked() {
  if (!AppGeneral::isValidPhone(fieldPhone_->text())) {
    CyHudView::showMessage(kInvalidPhoneText);
    return;
  }
  // Kept apart from the field: the code request and resetPSW use this number, so editing the field
  // later has no effect until the next tap here with a valid number.
  strPhoneNum_ = fieldPhone_->text();
  getCode();
}

void SettingPSWViewController::getCode() {
  if (strPhoneNum_.empty()) return;
  HYActivityIndicator::startActivityAnimation(*view());
  std::weak_ptr<SettingPSWViewController> weak = weakSelf<SettingPSWViewController>();
  NetWorkConnect::manager()->postDataWith(Value{{"mobile", strPhoneNum_}, {"type", kRecoveryCodeType}}, kSendCodePath,
                                          [weak](const Value& reply, const auto&) {
                                            if (auto self = weak.lock()) self->onCodeReply(reply);
                                          });
}

void SettingPSWViewController::onCodeReply(const Value& reply) {
  if (replyResult(reply) == kResultSuccess) {
    verificationCocde_ = replyMessage(reply);
    // Counts down only after a successful reply, unlike the registration form, which starts before
    // its request.
    setUpTimerOpenState(true);
    return;
  }
  setUpTimerOpenState(false);
  buttonGetCheck_->setTitle(kGetCodeTitle);
}

void SettingPSWViewController::setUpTimerOpenState(bool open) {
  if (open) {
    countdown_->start();
  } else {
    countdown_->stop();
  }
}

void SettingPSWViewController::isAnimating() { countdown_->tick(); }

void SettingPSWViewController::btnCompleteClicked() {
  if (!buttonComplete_->isSelected()) return;
  const std::string code = filedCheck_->text();
  if (!AppGeneral::isValidVerificationCocde(code)) {
    CyHudView::showMessage(kInvalidCodeFormatText);
    return;
  }
  if (code != verificationCocde_) {
    CyHudView::showMessage(kWrongCodeText);
    return;
  }
  if (!AppGeneral::isValidPassWord(filedPSW_->text())) {
    CyHudView::showMessage(kRegisterInvalidPasswordText);
    return;
  }
  resetPSW();
}

void SettingPSWViewController::resetPSW() {
  HYActivityIndicator::startActivityAnimation(*view());
  const Value parameters{
      {"mobile", strPhoneNum_}, {"code", filedCheck_->text()}, {"pwd", CMD5::md532BitLower(filedPSW_->text())}};
  std::weak_ptr<SettingPSWViewController> weak = weakSelf<SettingPSWViewController>();
  NetWorkConnect::manager()->postDataWith(parameters, kFindPasswordPath, [weak](const Value& reply, const auto&) {
    // A failed reply leaves the form as it is for another attempt; a screen already gone gets no
    // toast.
    if (replyResult(reply) != kResultSuccess || weak.expired()) return;
    AppGeneral::showMessage(kPasswordResetText, kResetToastSeconds);
    // The way back waits as long as the toast lasts. The screen can close in that time, so the
    // weak pointer is locked only when the delay ends.
    dispatch::Queue::main().after(kResetToastSeconds, [weak] {
      if (auto self = weak.lock()) self->goBack();
    });
  });
}

void SettingPSWViewController::goBack() {
  auto navigation = navigationController();
  if (!navigation) return;
  for (const auto& screen : navigation->viewControllers()) {
    // Compares the exact type because RegisterViewController derives from LoginViewController: a
    // dynamic_cast would also stop at a registration screen.
    if (screen && typeid(*screen) == typeid(LoginViewController)) {
      navigation->popToViewController(screen.get(), true);
      UserModel::setPsw("");
      return;
    }
  }
  // Reached when the stack has no plain login screen: goes back one screen and leaves the stored
  // password alone.
  navigation->popViewController(true);
}

void SettingPSWViewController::btnSwithCliked() {
  buttonSwitch_->setSelected(!buttonSwitch_->isSelected());
  // Selected masks here, so the state is passed on without the negation that the registration form
  // needs.
  filedPSW_->setSecureTextEntry(buttonSwitch_->isSelected());
}
