/*
 * Checks the registration form, registers the account with the application server and carries the
 * new account on to the profile form. A code request stores the code from the server's reply, and
 * the register button sends nothing until the typed code equals it and the other checks pass.
 * Replies arrive through callbacks that hold the screen weakly, so one that comes after the screen
 * is gone does not touch it. A successful registration leads to a login with the number and digest
 * just sent, and both outcomes of that login go on to the profile form.
 */
#include "app/account/login/RegisterViewController.h"

#include "app/account/profile/EditPersonInfoVC.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/net/CMD5.h"
#include "app/shell/views/CyHudView.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/links/NamedScreens.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation_controller.h"

namespace {

using foundation::Value;

constexpr const char* kNoSexText = "请选择性别";
constexpr const char* kAgreementUnreadText = "请查看用户注册协议";
constexpr const char* kRegisteredText = "注册成功，恭喜您成为【%@】的一员";
constexpr double kAgreementToastSeconds = 0.4;
constexpr double kRegisteredToastSeconds = 1.5;
// "type" of a code request for a registration.
constexpr const char* kRegisterCodeType = "1";

}  // namespace

void RegisterViewController::viewDidLoad() {
  // LoginViewController's viewDidLoad is passed over; the part shared by login screens comes from
  // setUpScreen.
  BaseViewController::viewDidLoad();
  setUpScreen();
  changeTitle("用户注册");
  navigationItem().setRightBarButtonItem(nullptr);
  for (const auto& field : {fieldPhone_, fieldCheck_, fieldPSW_, fieldInvent_}) {
    field->setDelegate(weakSelf<RegisterViewController>());
    field->setPlaceholderColor(ui::Color::hex("b6b6b6"));
    observeTextChanges(field);
  }
  // Needs the button from loadView, of which it keeps a weak pointer. Until this line the
  // countdown is null, which setUpTimerOpenState and isAnimating allow for.
  countdown_ = std::make_unique<ResendCountdown>(btnGetCheck_);
  btnSwitch_->setSelected(true);
  fieldPSW_->setSecureTextEntry(false);
  btnMan_->setSelected(false);
  btnWoman_->setSelected(false);
}

std::optional<InputLimit> RegisterViewController::limitOf(const ui::TextField& field) const {
  if (&field == fieldPhone_.get()) return kPhoneLimit;
  if (&field == fieldCheck_.get()) return kCodeLimit;
  if (&field == fieldPSW_.get()) return kPasswordLimit;
  if (&field == fieldInvent_.get()) return kInviteLimit;
  return std::nullopt;
}

bool RegisterViewController::shouldReturn(ui::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void RegisterViewController::btnGetCheckClicked() {
  if (!AppGeneral::isValidPhone(fieldPhone_->text())) {
    CyHudView::showMessage(kInvalidPhoneText);
    return;
  }
  // Starts before the request goes out, so the button does not react while the reply is pending;
  // onCodeReply undoes it on failure.
  setUpTimerOpenState(true);
  getCode();
}

void RegisterViewController::getCode() {
  HYActivityIndicator::startActivityAnimation(*view());
  std::weak_ptr<RegisterViewController> weak = weakSelf<RegisterViewController>();
  NetWorkConnect::manager()->postDataWith(Value{{"mobile", fieldPhone_->text()}, {"type", kRegisterCodeType}},
                                          kSendCodePath, [weak](const Value& reply, const auto&) {
                                            if (auto self = weak.lock()) self->onCodeReply(reply);
                                          });
}

void RegisterViewController::onCodeReply(const Value& reply) {
  if (replyResult(reply) == kResultSuccess) {
    verificationCocde_ = replyMessage(reply);
    return;
  }
  // The order matters: stopping sets the title "重发", which the next line replaces with the
  // first-request title.
  setUpTimerOpenState(false);
  btnGetCheck_->setTitle(kGetCodeTitle);
}

void RegisterViewController::setUpTimerOpenState(bool open) {
  if (!countdown_) return;
  if (open) {
    countdown_->start();
  } else {
    countdown_->stop();
  }
}

// One step by hand, the same as the timer's: the first takes the count from 91 to 90 and shows
// "重发(90)", the 91st reaches 0 and stops.
void RegisterViewController::isAnimating() {
  if (countdown_) countdown_->tick();
}

// The checks run from top to bottom, and the first that fails shows its message and ends the
// attempt, so one tap reports one problem at a time.
void RegisterViewController::btnRegisterClicked() {
  if (!AppGeneral::isValidPhone(fieldPhone_->text())) {
    CyHudView::showMessage(kInvalidPhoneText);
    return;
  }
  if (!AppGeneral::isValidPassWord(fieldPSW_->text())) {
    CyHudView::showMessage(kRegisterInvalidPasswordText);
    return;
  }
  if (!AppGeneral::isValidVerificationCocde(fieldCheck_->text())) {
    CyHudView::showMessage(kInvalidCodeFormatText);
    return;
  }
  if (fieldCheck_->text() != verificationCocde_) {
    CyHudView::showMessage(kWrongCodeText);
    return;
  }
  if (!btnWoman_->isSelected() && !btnMan_->isSelected()) {
    CyHudView::showMessage(kNoSexText);
    return;
  }
  if (!btnRead_->isSelected()) {
    AppGeneral::showMessage(kAgreementUnreadText, kAgreementToastSeconds);
    return;
  }
  registerUser();
}

void RegisterViewController::registerUser() {
  HYActivityIndicator::startActivityAnimation(*view());
  // The sex is "1" when the man button is selected and "2" otherwise, so a caller must first make
  // sure that one of the two is selected, as btnRegisterClicked does.
  Value parameters{{"mobile", fieldPhone_->text()},
                   {"code", fieldCheck_->text()},
                   {"pwd", CMD5::md532BitLower(fieldPSW_->text())},
                   {"regist_sex", btnMan_->isSelected() ? "1" : "2"}};
  putLocation(parameters);
  if (!fieldInvent_->text().empty()) parameters["master_id"] = fieldInvent_->text();
  std::weak_ptr<RegisterViewController> weak = weakSelf<RegisterViewController>();
  // The callback keeps a copy of what was sent, so the login that follows uses the registered
  // number and digest even if the fields were edited meanwhile.
  NetWorkConnect::manager()->postDataWith(parameters, kRegisterPath,
                                          [weak, parameters](const Value& reply, const auto&) {
                                            if (auto self = weak.lock()) self->onRegisterReply(reply, parameters);
                                          });
}

void RegisterViewController::onRegisterReply(const Value& reply, const Value& sent) {
  if (replyResult(reply) != kResultSuccess) return;
  AppGeneral::showMessage(foundation::format(kRegisteredText, foundation::Bundle::main().name()),
                          kRegisteredToastSeconds);
  loginWithPhone(foundation::textOf(sent["mobile"]), foundation::textOf(sent["pwd"]));
}

// `pwd` must already be the digest: it goes out as given, and hashing it again here would not
// match the registration.
void RegisterViewController::loginWithPhone(const std::string& phone, const std::string& pwd) {
  Value parameters{{"mobile", phone}, {"pwd", pwd}};
  if (const std::string& token = AppGeneral::sharedInstance()->token(); !token.empty()) parameters["token"] = token;
  std::weak_ptr<RegisterViewController> weak = weakSelf<RegisterViewController>();
  NetWorkConnect::manager()->postDataWith(parameters, kLoginPath, [weak](const Value& reply, const auto&) {
    const bool loggedIn = replyResult(reply) == kResultSuccess;
    // Recorded even when the screen is gone; only the profile form needs the screen.
    if (loggedIn) UserModel::SaveLogIN(true);
    if (auto self = weak.lock()) self->pushProfileForm(!loggedIn);
  });
}

void RegisterViewController::pushProfileForm(bool loginFailed) {
  if (auto navigation = navigationController()) {
    auto form = foundation::make<EditPersonInfoVC>();
    form->setLoginFailed(loginFailed);
    navigation->pushViewController(form, true);
  }
  UserModel::setPsw(fieldPSW_->text());
  foundation::UserDefaults::standard().synchronize();
}

// Clearing both before selecting the sender leaves exactly one selected; a tap on the selected
// button keeps it selected.
void RegisterViewController::btnSexClicked(ui::Button& sender) {
  btnMan_->setSelected(false);
  btnWoman_->setSelected(false);
  sender.setSelected(true);
}

void RegisterViewController::btnSwitchClicked() {
  btnSwitch_->setSelected(!btnSwitch_->isSelected());
  // Reads the state just flipped: selected shows the text, unselected masks it.
  fieldPSW_->setSecureTextEntry(!btnSwitch_->isSelected());
}

void RegisterViewController::btnReadClicked() { btnRead_->setSelected(!btnRead_->isSelected()); }

void RegisterViewController::btnUserProtocolClicked() {
  auto agreement = shell::makeScreen("AgreementViewController");
  auto navigation = navigationController();
  if (agreement && navigation) navigation->pushViewController(agreement, true);
}
