#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/account/login/ResendCountdown.h"
#include "app/shell/screens/BaseViewController.h"
#include "app/shell/categories/InputLimit.h"
#include "platform/foundation/value.h"
#include "platform/ui/button.h"
#include "platform/ui/text_field.h"

inline constexpr const char* kFindPasswordPath = "velqo/findpwd/";
// "type" of a code request for a password recovery.
inline constexpr const char* kRecoveryCodeType = "2";
inline constexpr const char* kPasswordResetText = "修改密码成功";

// "密码找回": sets a new password for a mobile number with an SMS code, then goes back to the
// login screen below it and forgets the stored password. Pushed from the login screen. Main
// thread only.
class SettingPSWViewController : public BaseViewController, public ui::TextFieldDelegate {
  FOUNDATION_CLASS(SettingPSWViewController)

 public:
  static constexpr InputLimit kPhoneFieldLimit{11};
  static constexpr InputLimit kCheckFieldLimit{6};
  static constexpr InputLimit kPasswordFieldLimit{20};
  // How long the success toast stays, and when the screen goes back.
  static constexpr double kResetToastSeconds = 0.5;

  void viewDidLoad() override;

  void btnGetCheckClicked();
  // Asks for a code for strPhoneNum; nothing without a number.
  void getCode();
  void setUpTimerOpenState(bool open);
  void isAnimating();
  // Nothing unless the complete button is selected (code and password typed).
  void btnCompleteClicked();
  void resetPSW();
  // Back to the login screen below, forgetting the stored password; else one screen back.
  void goBack();
  void btnSwithCliked();

  bool shouldChangeCharacters(ui::TextField& field, foundation::text::Range range,
                              const std::string& replacement) override;

  const std::string& strPhoneNum() const { return strPhoneNum_; }
  const std::string& verificationCocde() const { return verificationCocde_; }
  bool isCounting() const { return countdown_ && countdown_->isCounting(); }

  // Outlets.
  const std::shared_ptr<ui::TextField>& fieldPhone() const { return fieldPhone_; }
  const std::shared_ptr<ui::TextField>& filedCheck() const { return filedCheck_; }
  const std::shared_ptr<ui::TextField>& filedPSW() const { return filedPSW_; }
  const std::shared_ptr<ui::Button>& buttonGetCheck() const { return buttonGetCheck_; }
  const std::shared_ptr<ui::Button>& buttonComplete() const { return buttonComplete_; }
  const std::shared_ptr<ui::Button>& buttonSwitch() const { return buttonSwitch_; }
  const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }

 protected:
  void loadView() override;

 private:
  std::optional<InputLimit> limitOf(const ui::TextField& field) const;
  void textDidChange(const foundation::Notification& notification);
  void updateCompleteButton();
  void onCodeReply(const foundation::Value& reply);

  std::string strPhoneNum_;
  std::string verificationCocde_;
  std::unique_ptr<ResendCountdown> countdown_;

  std::shared_ptr<ui::TextField> fieldPhone_;
  std::shared_ptr<ui::TextField> filedCheck_;
  std::shared_ptr<ui::TextField> filedPSW_;
  std::shared_ptr<ui::Button> buttonGetCheck_;
  std::shared_ptr<ui::Button> buttonComplete_;
  std::shared_ptr<ui::Button> buttonSwitch_;
  std::shared_ptr<ui::View> viewBottom_;
};
