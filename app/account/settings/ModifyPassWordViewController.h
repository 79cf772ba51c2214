#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/shell/screens/BaseViewController.h"
#include "app/shell/categories/InputLimit.h"
#include "platform/foundation/value.h"
#include "platform/ui/button.h"
#include "platform/ui/text_field.h"

inline constexpr const char* kChangePasswordPath = "velqo/changepwd";
inline constexpr const char* kWrongOldPasswordText = "您输入的原密码有误";
inline constexpr const char* kPasswordsDifferText = "两次密码不一致,请检查";
inline constexpr const char* kPasswordChangedText = "密码修改成功";

// "修改登录密码": changes the password of an account that logs in with its mobile number. The
// old password must be the one kept from the last login; after the change the user is logged
// out, also from the communication service, and signs in again on a new login screen. Main
// thread only.
class ModifyPassWordViewController : public BaseViewController, public ui::TextFieldDelegate {
  FOUNDATION_CLASS(ModifyPassWordViewController)

 public:
  static constexpr InputLimit kFieldLimit{20};
  // How long the success toast stays, and when the login screen comes.
  static constexpr double kChangedToastSeconds = 0.4;

  void viewDidLoad() override;

  void btnSaveClicked();
  // The logout to a new login screen as the window's root.
  void goBack();

  bool shouldChangeCharacters(ui::TextField& field, foundation::text::Range range,
                              const std::string& replacement) override;

  // Outlets.
  const std::shared_ptr<ui::TextField>& fieldOld() const { return fieldOld_; }
  const std::shared_ptr<ui::TextField>& fieldNew() const { return fieldNew_; }
  const std::shared_ptr<ui::TextField>& fieldRepeat() const { return fieldRepeat_; }
  const std::shared_ptr<ui::Button>& btnSave() const { return btnSave_; }

 protected:
  void loadView() override;

 private:
  void textDidChange(const foundation::Notification& notification);
  void updateSaveButton();
  void onChangeReply(const foundation::Value& reply, const std::string& newPassword);

  std::shared_ptr<ui::TextField> fieldOld_;
  std::shared_ptr<ui::TextField> fieldNew_;
  std::shared_ptr<ui::TextField> fieldRepeat_;
  std::shared_ptr<ui::Button> btnSave_;
};
