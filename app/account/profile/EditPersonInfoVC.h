#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/account/profile/AddCustomerCell.h"
#include "app/shell/screens/BaseTableViewController.h"
#include "app/shell/views/DatePickerView.h"
#include "platform/foundation/value.h"
#include "platform/services/social_login.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/button.h"
#include "platform/ui/image_picker_controller.h"

// The profile form "完善个人资料" a user completes after signing up, after a login or an outside
// sign-in that needs a profile, and over the main screens whenever the server asks for one.
// It collects head image, nickname, birthday, signature, character type, interest topics (and an
// invite code after an outside sign-in), checks them and saves them with one profile update;
// a save logs the user in to the communication service and starts the online reports. The form
// has no way back. Main thread only.
class EditPersonInfoVC : public BaseTableViewController,
                         public TextViewCellDelegate,
                         public ui::ActionSheetDelegate,
                         public ui::ImagePickerControllerDelegate {
  FOUNDATION_CLASS(EditPersonInfoVC)

 public:
  static constexpr const char* kTitle = "完善个人资料";
  static constexpr double kToastSeconds = 0.4;

  ~EditPersonInfoVC() override;

  // Presented over the main screens to complete the profile: after saving it goes away instead
  // of switching the window's root.
  bool isNeedFill() const { return isNeedFill_; }
  void setIsNeedFill(bool needFill) { isNeedFill_ = needFill; }
  // The own sex: 1 man, 2 woman; 0 when the opener gives none.
  std::int64_t sex() const { return sex_; }
  void setSex(std::int64_t sex) { sex_ = sex; }
  // Follows a QQ or WeChat sign-in: adds the invite-code row.
  bool isThird() const { return isThird_; }
  void setIsThird(bool third) { isThird_ = third; }
  const services::SocialAccount& snsAccount() const { return snsAccount_; }
  void setSnsAccount(services::SocialAccount account) {
    snsAccount_ = std::move(account);
    hasSnsAccount_ = true;
  }
  // The login that followed the sign-up failed: a save then does not count as a login, and the
  // form goes back to the login screen instead.
  void setLoginFailed(bool failed) { loginFailed_ = failed; }

  void viewDidLoad() override;
  void btnLeftClicked() override {}

  void getInfo();
  void pareDataSourse();
  void upSomeInfo(const foundation::Value& picked);
  void reloadDate(const std::string& day);
  void btnChangeHead();
  void setImg(const std::shared_ptr<ui::Image>& image);
  void btnSaveClicked();
  void upDateInfo();
  void logOhterInfo();
  void hiddenkeyboard();

  void textViewCell(AddCustomerCell& cell, const std::string& text) override;
  void clickedButton(ui::ActionSheet& sheet, int buttonIndex) override;
  void didFinishPickingMedia(ui::ImagePickerController& picker, const ui::PickedMedia& media) override;
  void didCancel(ui::ImagePickerController& picker) override;

  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(rows_.size()); }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  double heightForRow(ui::TableView& table, ui::IndexPath path) override;
  double heightForHeader(ui::TableView&, int) override { return 1; }
  double heightForFooter(ui::TableView&, int) override { return 1; }
  void didSelectRow(ui::TableView& table, ui::IndexPath path) override;

  const std::vector<std::string>& rows() const { return rows_; }
  const foundation::Value& dicValue() const { return dicValue_; }
  const foundation::Value& dicParameter() const { return dicParameter_; }
  const std::shared_ptr<ui::Button>& btnHead() const { return btnHead_; }
  const std::shared_ptr<ui::Button>& btnSave() const { return btnSave_; }
  const std::shared_ptr<DatePickerView>& datePicker() const { return datePicker_; }
  const std::shared_ptr<ui::ActionSheet>& headSheet() const { return headSheet_; }

 private:
  std::string valueOf(const std::string& title) const;
  void setHeader();
  void setFooter();
  void saved(const foundation::Value& reply);

  bool isNeedFill_ = false;
  std::int64_t sex_ = 0;
  bool isThird_ = false;
  bool hasSnsAccount_ = false;
  bool loginFailed_ = false;
  services::SocialAccount snsAccount_;
  foundation::Value dicValue_ = foundation::Value::object();
  foundation::Value dicParameter_ = foundation::Value::object();
  std::vector<std::string> rows_;
  std::shared_ptr<ui::Button> btnHead_;
  std::shared_ptr<ui::Button> btnSave_;
  std::shared_ptr<DatePickerView> datePicker_;
  std::shared_ptr<ui::ActionSheet> headSheet_;
};
