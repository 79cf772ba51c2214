#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/account/login/LoginViewController.h"
#include "app/account/login/ResendCountdown.h"

inline constexpr const char* kSendCodePath = "velqo/sendcode/";
inline constexpr const char* kRegisterPath = "velqo/regist/";
// Texts of the forms that set a password with an SMS code.
inline constexpr const char* kRegisterInvalidPasswordText = "密码格式有误，请输入6-20个字符，包含字母和数字";
inline constexpr const char* kInvalidCodeFormatText = "验证码格式有误";
inline constexpr const char* kWrongCodeText = "验证码有误,请重新输入";
inline constexpr const char* kGetCodeTitle = "获取验证码";

// Registration with a mobile number, an SMS code, a password, a sex and an optional
// invitation code; pushed from the login screen, whose set-up and close action it shares. After
// the registration it logs in with the new account and opens the profile form, whatever that
// login answered. Main thread only.
class RegisterViewController : public LoginViewController {
  FOUNDATION_CLASS(RegisterViewController)

 public:
  // The countdown of the get-code button: 91 ticks of a second, showing 90 down to 1.
  static constexpr std::int64_t kCountdownSeconds = ResendCountdown::kSeconds;
  static constexpr InputLimit kCodeLimit{6};
  static constexpr InputLimit kInviteLimit{20};

  void viewDidLoad() override;

  void btnGetCheckClicked();
  // Asks the application server to send a code to the number.
  void getCode();
  // Starts (yes) or stops (no) the countdown.
  void setUpTimerOpenState(bool open);
  // One second of the countdown.
  void isAnimating();
  void btnRegisterClicked();
  void registerUser();
  // The login with the new account (the digest as registered); then the profile form.
  void loginWithPhone(const std::string& phone, const std::string& pwd);
  void btnSexClicked(ui::Button& sender);
  void btnSwitchClicked();
  void btnReadClicked();
  void btnUserProtocolClicked();

  bool shouldReturn(ui::TextField& field) override;

  // The code the server reported for the last successful request; "" before one.
  const std::string& verificationCocde() const { return verificationCocde_; }
  std::int64_t secondsCount() const { return countdown_ ? countdown_->secondsCount() : 0; }
  bool isCounting() const { return countdown_ && countdown_->isCounting(); }

  // Outlets.
  const std::shared_ptr<ui::TextField>& fieldPhone() const { return fieldPhone_; }
  const std::shared_ptr<ui::TextField>& fieldCheck() const { return fieldCheck_; }
  const std::shared_ptr<ui::TextField>& fieldPSW() const { return fieldPSW_; }
  const std::shared_ptr<ui::TextField>& fieldInvent() const { return fieldInvent_; }
  const std::shared_ptr<ui::Button>& btnGetCheck() const { return btnGetCheck_; }
  const std::shared_ptr<ui::Button>& btnSwitch() const { return btnSwitch_; }
  const std::shared_ptr<ui::Button>& btnMan() const { return btnMan_; }
  const std::shared_ptr<ui::Button>& btnWoman() const { return btnWoman_; }
  const std::shared_ptr<ui::Button>& btnRead() const { return btnRead_; }
  const std::shared_ptr<ui::Button>& btnRegisterUser() const { return btnRegister_; }

 protected:
  void loadView() override;
  std::optional<InputLimit> limitOf(const ui::TextField& field) const override;

 private:
  void buildRegisterForm();
  void onCodeReply(const foundation::Value& reply);
  void onRegisterReply(const foundation::Value& reply, const foundation::Value& sent);
  // `loginFailed`: the login after the sign-up did not succeed.
  void pushProfileForm(bool loginFailed);

  std::string verificationCocde_;
  std::unique_ptr<ResendCountdown> countdown_;

  std::shared_ptr<ui::TextField> fieldPhone_;
  std::shared_ptr<ui::TextField> fieldCheck_;
  std::shared_ptr<ui::TextField> fieldPSW_;
  std::shared_ptr<ui::TextField> fieldInvent_;
  std::shared_ptr<ui::Button> btnGetCheck_;
  std::shared_ptr<ui::Button> btnSwitch_;
  std::shared_ptr<ui::Button> btnMan_;
  std::shared_ptr<ui::Button> btnWoman_;
  std::shared_ptr<ui::Button> btnRead_;
  std::shared_ptr<ui::Button> btnRegister_;
};
