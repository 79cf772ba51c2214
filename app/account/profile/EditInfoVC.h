#pragma once

#include <memory>
#include <string>

#include "app/shell/AppGeneral.h"
#include "app/shell/screens/BaseTableViewController.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"

class HouseDetailMD;

inline constexpr const char* kHouseNamePath = "/velqo/updatehouseinfo";
// The two profile fields the editor edits.
inline constexpr const char* kNicknameTitle = "昵称";
inline constexpr const char* kSignatureTitle = "个人签名";

// The one-field editor: the nickname or the signature of the own profile (saved with the
// profile update), or the name of a house (saved with the house-name request). The nickname
// and the house name in one line, the signature in a text view with a counter "n/200"
// (a CJK ideograph counts 2 of its 400 units). Main thread only.
class EditInfoVC : public BaseTableViewController, public ui::TextFieldDelegate, public ui::TextViewDelegate {
  FOUNDATION_CLASS(EditInfoVC)

 public:
  static constexpr std::int64_t kNicknameUnits = 24;
  static constexpr std::int64_t kHouseNameUnits = 12;
  static constexpr std::int64_t kSignatureUnits = 400;
  // When the screen goes back after a save.
  static constexpr double kBackDelay = 0.3;

  void setStrTitle(std::string title) { strTitle_ = std::move(title); }
  const std::string& strTitle() const { return strTitle_; }
  void setStrValue(std::string value) { strValue_ = std::move(value); }
  const std::string& strValue() const { return strValue_; }
  // House-name mode: the house whose name is edited.
  void setHouseMD(std::shared_ptr<HouseDetailMD> house) { houseMD_ = std::move(house); }
  const std::shared_ptr<HouseDetailMD>& houseMD() const { return houseMD_; }

  void viewDidLoad() override;

  void btnRightClicked() override { upDateInfo(); }
  // Back to the settings screen when it is on the stack, else one screen back.
  void btnLeftClicked() override;
  void upDateInfo();

  // The signature editor.
  bool shouldChangeText(ui::TextView& view, foundation::text::Range range, const std::string& replacement) override;
  void didChange(ui::TextView& view) override;
  void didBeginEditing(ui::TextView& view) override;
  void didEndEditing(ui::TextView& view) override;

  const std::shared_ptr<ui::TextField>& textfield() const { return textfield_; }
  const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
  const std::shared_ptr<ui::View>& fieldContainer() const { return fieldContainer_; }
  const std::shared_ptr<ui::View>& textContainer() const { return textContainer_; }
  const std::shared_ptr<ui::Label>& labelPlaceHolder() const { return labelPlaceHolder_; }
  const std::shared_ptr<ui::Label>& labelLimit() const { return labelLimit_; }

 protected:
  void loadView() override;

 private:
  void saveHouseName(const std::string& name);
  void saveProfileField(const std::string& text);
  void showCount(std::int64_t units);
  void backLater();

  std::string strTitle_;
  std::string strValue_;
  std::shared_ptr<HouseDetailMD> houseMD_;
  std::shared_ptr<ui::TextField> textfield_;
  std::shared_ptr<ui::TextView> textView_;
  std::shared_ptr<ui::View> fieldContainer_;
  std::shared_ptr<ui::View> textContainer_;
  std::shared_ptr<ui::Label> labelPlaceHolder_;
  std::shared_ptr<ui::Label> labelLimit_;
};
