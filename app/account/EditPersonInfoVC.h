#pragma once

#include <cstdint>

#include "app/shell/BaseViewController.h"
#include "platform/services/social_login.h"

// The profile form. So far how it was opened and the preset sex; the form itself comes with
// the account screens. Main thread only.
class EditPersonInfoVC : public BaseViewController {
  FOUNDATION_CLASS(EditPersonInfoVC)

 public:
  // Yes when it is presented over the main screens to complete the profile: after saving it
  // goes away instead of switching the window's root.
  bool isNeedFill() const { return isNeedFill_; }
  void setIsNeedFill(bool needFill) { isNeedFill_ = needFill; }
  // The sex preset on the form: 1 male, 2 female.
  std::int64_t sex() const { return sex_; }
  void setSex(std::int64_t sex) { sex_ = sex; }
  // Completes the registration of a new QQ or WeChat account.
  bool isThird() const { return isThird_; }
  void setIsThird(bool third) { isThird_ = third; }
  const services::SocialAccount& snsAccount() const { return snsAccount_; }
  void setSnsAccount(services::SocialAccount account) { snsAccount_ = std::move(account); }

 private:
  bool isNeedFill_ = false;
  std::int64_t sex_ = 0;
  bool isThird_ = false;
  services::SocialAccount snsAccount_;
};
