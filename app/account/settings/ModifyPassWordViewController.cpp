/*
 * Builds a form of three hidden-text fields and a save button, and turns a valid entry into one
 * password change request. Each edit passes the length check, is cut if needed and then refreshes
 * the button's look. A tap compares the old password with the one kept on the device, then checks
 * the new one and its repeat, and posts only when all three pass. A successful reply updates the
 * user model and the kept password, drops the login flag and ends in a delayed logout.
 */
#include "app/account/settings/ModifyPassWordViewController.h"

#include "app/account/login/AccountForm.h"
#include "app/account/login/FieldLimit.h"
#include "app/account/login/RegisterViewController.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/net/CMD5.h"
#include "app/shell/views/CyHudView.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/user_defaults.h"

// Creates the controls that viewDidLoad and updateSaveButton use without null checks, so it has to
// run before them.
void ModifyPassWordViewController::loadView() {
  using namespace account_form;
  ui::ViewController::loadView();
  const auto& root = view();
  fieldOld_ = field({kLeft, 84, kWidth, kFieldHeight}, "请输入原密码");
  fieldNew_ = field({kLeft, 134, kWidth, kFieldHeight}, "请输入6-20位字母和数字的新密码");
  fieldRepeat_ = field({kLeft, 184, kWidth, kFieldHeight}, "请再次输入新密码");
  for (const auto& part : {fieldOld_, fieldNew_, fieldRepeat_}) {
    part->setSecureTextEntry(true);
    root->addSubview(part);
    root->addSubview(underline(*part));
  }
  btnSave_ = button({kLeft, 254, kWidth, 44}, "保存", ui::Color::hex("b6b6b6"));
  btnSave_->setTitleColor(ui::Color::white(), ui::ControlState::Selected);
  btnSave_->addTarget(weakSelf<ModifyPassWordViewController>(), &ModifyPassWordViewController::btnSaveClicked,
                      ui::ControlEvent::TouchUpInside);
  root->addSubview(btnSave_);
}

void ModifyPassWordViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::white());
  setNavStaus(1, "修改登录密码", true);
  std::weak_ptr<ModifyPassWordViewController> weak = weakSelf<ModifyPassWordViewController>();
  for (const auto& field : {fieldOld_, fieldNew_, fieldRepeat_}) {
    // The fields belong to this screen, so they and the observers get only a weak reference and do
    // not keep it alive.
    field->setDelegate(weak);
    field_limit::observeChanges(this, field, [weak](const foundation::Notification& notification) {
      if (auto self = weak.lock()) self->textDidChange(notification);
    });
  }
  updateSaveButton();
}

// Judges an edit before it is applied, from the present text, the range to be replaced and the
// replacement.
bool ModifyPassWordViewController::shouldChangeCharacters(ui::TextField& field, foundation::text::Range range,
                                                          const std::string& replacement) {
  return kFieldLimit.allows(field.text(), range, replacement);
}

void ModifyPassWordViewController::textDidChange(const foundation::Notification& notification) {
  if (auto field = std::dynamic_pointer_cast<ui::TextField>(notification.sender)) {
    // Cut first, so that updateSaveButton judges the text that remains.
    field_limit::cutAfterChange(*field, kFieldLimit);
  }
  updateSaveButton();
}

void ModifyPassWordViewController::updateSaveButton() {
  // Selected changes only the look here: the button still takes taps with empty fields, so
  // btnSaveClicked has to do every check itself.
  btnSave_->setSelected(!fieldOld_->text().empty() && !fieldNew_->text().empty() && !fieldRepeat_->text().empty());
}

void ModifyPassWordViewController::btnSaveClicked() {
  // Without a kept password there is nothing to check the old one against.
  const std::string stored = UserModel::psw();
  // The empty test must stay: without it an empty field would equal an empty stored password and
  // pass.
  if (stored.empty() || fieldOld_->text() != stored) {
    CyHudView::showMessage(kWrongOldPasswordText);
    return;
  }
  if (!AppGeneral::isValidPassWord(fieldNew_->text())) {
    CyHudView::showMessage(kRegisterInvalidPasswordText);
    return;
  }
  if (fieldRepeat_->text() != fieldNew_->text()) {
    CyHudView::showMessage(kPasswordsDifferText);
    return;
  }
  const foundation::Value parameters{{"old_pwd", CMD5::md532BitLower(fieldOld_->text())},
                                     {"new_pwd", CMD5::md532BitLower(fieldNew_->text())}};
  std::weak_ptr<ModifyPassWordViewController> weak = weakSelf<ModifyPassWordViewController>();
  // The new password is copied at the tap, because the field may be edited before the reply comes.
  // It is kept as typed, not as the digest sent, since the next change compares typed text with
  // it.
  NetWorkConnect::manager()->postDataWith(
      parameters, kChangePasswordPath, [weak, newPassword = fieldRepeat_->text()](const foundation::Value& reply, const auto&) {
        if (auto self = weak.lock()) self->onChangeReply(reply, newPassword);
      });
}

void ModifyPassWordViewController::onChangeReply(const foundation::Value& reply, const std::string& newPassword) {
  // On any other result the kept password and the login flag stay as they were.
  if (replyResult(reply) != kResultSuccess) return;
  UserModel::reloadWithModel(*UserModel::modelObjectWithDictionary(reply));
  UserModel::setPsw(newPassword);
  AppGeneral::showMessage(kPasswordChangedText, kChangedToastSeconds);
  auto& defaults = foundation::UserDefaults::standard();
  defaults.remove(kLoginStateKey);
  defaults.synchronize();
  // The logout comes even when the screen is gone by then: the login flag already is.
  dispatch::Queue::main().after(kChangedToastSeconds, [] { AppGeneral::LogOut(); });
}

// A full logout: the communication login and the online reports end with the application
// login, instead of running on for an account that has to sign in again.
void ModifyPassWordViewController::goBack() { AppGeneral::LogOut(); }
