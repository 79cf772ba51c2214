// The login screen's form, laid out in code: logo, mobile number, password with its
// visibility switch, the login button and the links to password recovery and registration.

#include "app/account/login/AccountForm.h"
#include "app/account/login/LoginViewController.h"

// The form is made here because viewDidLoad, which runs afterwards, sets delegates and observers
// on the fields and skips any that is null.
void LoginViewController::loadView() {
  ui::ViewController::loadView();
  buildForm();
}

// Frames are fixed points in a column from x 30 to 290; only the scroll view and its content width
// follow the root view.
void LoginViewController::buildForm() {
  using namespace account_form;
  constexpr double kSwitchWidth = 50;
  const auto& root = view();
  scrollow_ = foundation::make<ui::ScrollView>(root->bounds());
  root->addSubview(scrollow_);

  imgHead_ = foundation::make<ui::ImageView>(ui::Rect{110, 80, 100, 100});
  imgHead_->setImage(ui::Image::named("login_logo"));
  scrollow_->addSubview(imgHead_);

  fieldName_ = field({kLeft, 200, kWidth, kFieldHeight}, "请输入手机号码");
  fieldName_->setKeyboardType(ui::KeyboardType::NumberPad);
  fieldName_->setReturnKeyType(ui::ReturnKeyType::Next);
  scrollow_->addSubview(fieldName_);

  // Gives up 50 points of the row to the switch: the field covers x 30 to 240, the switch 240 to
  // 290.
  fieldPWD_ = field({kLeft, 250, kWidth - kSwitchWidth, kFieldHeight}, "请输入密码");
  fieldPWD_->setSecureTextEntry(true);
  fieldPWD_->setReturnKeyType(ui::ReturnKeyType::Go);
  scrollow_->addSubview(fieldPWD_);

  switchPWD_ = button({kLeft + kWidth - kSwitchWidth, 250, kSwitchWidth, kFieldHeight}, "显示", ui::Color::hex("b6b6b6"));
  // Selected means that the password shows, so this title offers to hide it; switchChanged flips
  // the state.
  switchPWD_->setTitle("隐藏", ui::ControlState::Selected);
  switchPWD_->addTarget(weakSelf<LoginViewController>(), &LoginViewController::switchChanged,
                        ui::ControlEvent::TouchUpInside);
  scrollow_->addSubview(switchPWD_);
  // The lines go in after the switch, so the second one, which spans the whole row, is drawn over
  // the switch's bottom edge.
  scrollow_->addSubview(underline(*fieldName_));
  scrollow_->addSubview(underline(*fieldPWD_));

  btnLogin_ = button({kLeft, 310, kWidth, 44}, "登录", ui::Color::white());
  btnLogin_->setBackgroundColor(rose());
  btnLogin_->addTarget(weakSelf<LoginViewController>(), &LoginViewController::btnLogClicked,
                       ui::ControlEvent::TouchUpInside);
  scrollow_->addSubview(btnLogin_);

  btnForget_ = button({kLeft, 364, 100, 30}, "忘记密码?", rose());
  btnForget_->addTarget(weakSelf<LoginViewController>(), &LoginViewController::btnFindClicked,
                        ui::ControlEvent::TouchUpInside);
  scrollow_->addSubview(btnForget_);

  btnRegister_ = button({kLeft + kWidth - 100, 364, 100, 30}, "快速注册", rose());
  btnRegister_->addTarget(weakSelf<LoginViewController>(), &LoginViewController::btnRegisterClicked,
                          ui::ControlEvent::TouchUpInside);
  scrollow_->addSubview(btnRegister_);
  // Ends 60 points below the top of the links, at 364 + 60 = 424. addQuickLoginPanel sets a larger
  // size if it adds its panel.
  scrollow_->setContentSize({root->bounds().size.width, btnRegister_->frame().origin.y + 60});
}
