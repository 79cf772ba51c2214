#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/net/AppServerApi.h"
#include "app/shell/screens/BaseViewController.h"
#include "app/shell/models/FigureTypes.h"
#include "platform/ui/button.h"

// The toast of a save without a chosen type, and the screen's title.
inline constexpr const char* kCharacterTypeTitle = "性格类型";

// "性格类型": the user picks one character type of the list the server keeps for a sex, shown
// as rows of word buttons, each row centred, and saves it: sent as a profile update at once,
// or (isUpdate) handed back to the profile form by notification. Main thread only.
class BuildCharaterVC : public BaseViewController {
  FOUNDATION_CLASS(BuildCharaterVC)

 public:
  static constexpr double kContainerTop = 160;
  static constexpr double kFirstRowTop = 12;
  static constexpr double kRowStep = 49;
  static constexpr double kButtonGap = 10;
  static constexpr double kButtonPadding = 18;
  static constexpr int kFirstRowTag = 1000;
  static constexpr int kFirstButtonTag = 100;
  // When the screen goes back after a save, and how long the success toast stays.
  static constexpr double kBackDelay = 0.3;
  static constexpr double kToastSeconds = 0.4;

  // The type title to preselect.
  void setStrFigureLabel(std::string label) { strFigureLabel_ = std::move(label); }
  const std::string& strFigureLabel() const { return strFigureLabel_; }
  // The sex whose types are listed, as decimal text; the own sex when empty.
  void setSex(std::string sex) { sex_ = std::move(sex); }
  const std::string& sex() const { return sex_; }
  // Hands the choice back to the profile form instead of saving it.
  void setIsUpdate(bool update) { isUpdate_ = update; }
  bool isUpdate() const { return isUpdate_; }
  // Loads the own profile before anything else.
  void setIsNeedGetInfo(bool needGetInfo) { isNeedGetInfo_ = needGetInfo; }
  bool isNeedGetInfo() const { return isNeedGetInfo_; }

  void viewDidLoad() override;

  // Lays the types out in centred rows and preselects strFigureLabel.
  void setTitles(const std::vector<std::shared_ptr<FigureTypes>>& types);
  std::shared_ptr<ui::Button> buttonWithFrame(ui::Rect frame, const std::string& text);
  void buttonClicked(ui::Button& sender);
  void btnSaveClicked();

  const std::vector<std::shared_ptr<FigureTypes>>& arrayTitle() const { return arrayTitle_; }
  const std::shared_ptr<FigureTypes>& figureType() const { return figureType_; }
  const std::shared_ptr<ui::Button>& btnSelect() const { return btnSelect_; }
  const std::shared_ptr<ui::View>& viewCharater() const { return viewCharater_; }
  const std::shared_ptr<ui::Button>& btnSave() const { return btnSave_; }

 protected:
  void loadView() override;

 private:
  void getInfo();
  void getTypes();
  void saveChoice();

  std::string strFigureLabel_;
  std::string sex_;
  bool isUpdate_ = false;
  bool isNeedGetInfo_ = false;
  std::vector<std::shared_ptr<FigureTypes>> arrayTitle_;
  std::shared_ptr<FigureTypes> figureType_;
  std::shared_ptr<ui::Button> btnSelect_;
  std::shared_ptr<ui::View> viewCharater_;
  std::shared_ptr<ui::Button> btnSave_;
};
