// The registration form, laid out in code: mobile number with the get-code button, SMS code,
// password with its visibility toggle, the two sex buttons, the invitation code, the
// agreement check box with the agreement link, and the register button.

#include "app/account/login/AccountForm.h"
#include "app/account/login/RegisterViewController.h"
#include "platform/ui/scroll_view.h"

// Calls ui::ViewController's loadView, not the direct base's, so the login form is not built under
// this one. The fields must exist when this returns, because viewDidLoad uses them without null
// checks.
void RegisterViewController::loadView() {
  ui::ViewController::loadView();
  buildRegisterForm();
}

void RegisterViewController::buildRegisterForm() {
  using namespace account_form;
  // A side button takes its width out of the row's field: the field ends at kLeft + kWidth - 90,
  // exactly where the button begins. Rows start 50 apart, from 84 down to 384.
  constexpr double kSideButtonWidth = 90;
  const auto& root = view();
  auto form = foundation::make<ui::ScrollView>(root->bounds());
  root->addSubview(form);
  setScrollow(form);
  // Weak, so the buttons, which the screen owns, do not own the screen in turn.
  const auto target = weakSelf<RegisterViewController>();

  fieldPhone_ = field({kLeft, 84, kWidth - kSideButtonWidth, kFieldHeight}, "请输入手机号码");
  fieldPhone_->setKeyboardType(ui::KeyboardType::NumberPad);
  btnGetCheck_ = button({kLeft + kWidth - kSideButtonWidth, 84, kSideButtonWidth, kFieldHeight}, "获取验证码", rose());
  btnGetCheck_->addTarget(target, &RegisterViewController::btnGetCheckClicked, ui::ControlEvent::TouchUpInside);

  fieldCheck_ = field({kLeft, 134, kWidth, kFieldHeight}, "请输入验证码");
  fieldCheck_->setKeyboardType(ui::KeyboardType::NumberPad);

  fieldPSW_ = field({kLeft, 184, kWidth - kSideButtonWidth, kFieldHeight}, "请输入6-20位字母和数字");
  // Selected means the password is readable, so the selected title offers to hide it;
  // btnSwitchClicked relies on this meaning.
  btnSwitch_ = button({kLeft + kWidth - kSideButtonWidth, 184, kSideButtonWidth, kFieldHeight}, "显示密码",
                      ui::Color::hex("b6b6b6"));
  btnSwitch_->setTitle("隐藏密码", ui::ControlState::Selected);
  btnSwitch_->addTarget(target, &RegisterViewController::btnSwitchClicked, ui::ControlEvent::TouchUpInside);

  btnMan_ = button({kLeft, 234, kWidth / 2, kFieldHeight}, "男", ui::Color::hex("b6b6b6"));
  btnMan_->setTitleColor(rose(), ui::ControlState::Selected);
  btnMan_->addTarget(target, &RegisterViewController::btnSexClicked, ui::ControlEvent::TouchUpInside);
  btnWoman_ = button({kLeft + kWidth / 2, 234, kWidth / 2, kFieldHeight}, "女", ui::Color::hex("b6b6b6"));
  btnWoman_->setTitleColor(rose(), ui::ControlState::Selected);
  btnWoman_->addTarget(target, &RegisterViewController::btnSexClicked, ui::ControlEvent::TouchUpInside);

  fieldInvent_ = field({kLeft, 284, kWidth, kFieldHeight}, "邀请码(选填)");

  btnRead_ = button({kLeft, 334, 120, 30}, "我已阅读并同意", ui::Color::hex("b6b6b6"));
  btnRead_->setSelected(true);
  btnRead_->addTarget(target, &RegisterViewController::btnReadClicked, ui::ControlEvent::TouchUpInside);
  auto agreement = button({kLeft + 120, 334, kWidth - 120, 30}, "《用户注册协议》", rose());
  agreement->addTarget(target, &RegisterViewController::btnUserProtocolClicked, ui::ControlEvent::TouchUpInside);

  // This class has its own btnRegister_, apart from the private one in LoginViewController: the
  // inherited btnRegister() does not return this button, btnRegisterUser() does.
  btnRegister_ = button({kLeft, 384, kWidth, 44}, "注册", ui::Color::white());
  btnRegister_->setBackgroundColor(rose());
  btnRegister_->addTarget(target, &RegisterViewController::btnRegisterClicked, ui::ControlEvent::TouchUpInside);

  // The element type is spelled out because the list mixes text fields and buttons, from which no
  // common type would be deduced.
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
           fieldPhone_, btnGetCheck_, fieldCheck_, fieldPSW_, btnSwitch_, btnMan_, btnWoman_, fieldInvent_, btnRead_,
           agreement, btnRegister_}) {
    form->addSubview(view);
  }
  for (const auto& field : {fieldPhone_, fieldCheck_, fieldPSW_, fieldInvent_}) form->addSubview(underline(*field));
  // Ends the scrollable area 60 below the top of the last button: 384 + 60 = 444, which is the
  // button's 44 plus a margin of 16.
  form->setContentSize({root->bounds().size.width, btnRegister_->frame().origin.y + 60});
}
