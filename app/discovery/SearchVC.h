#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/screens/BaseTableViewController.h"
#include "app/shell/models/FigureTypes.h"
#include "app/shell/models/PersonInfoModel.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"

// The filter and search screen of the home list, presented in a navigation controller of its
// own. A sex button or a personality type of the opposite sex becomes the home list's filter
// through "NOTIFICATION_REFREASH_HOME_LIST" (a sex text, or the type's dictionary form), and
// the screen closes 0.3 s later; a user id typed in the field is looked up and, when the user
// exists, that user's page opens. Builds no table. Main thread only.
class SearchVC : public BaseTableViewController {
  FOUNDATION_CLASS(SearchVC)

 public:
  // The sex buttons: women, men, everybody.
  static constexpr int kTagGirl = 10;
  static constexpr int kTagMan = 11;
  static constexpr int kTagAll = 12;
  // Grid rows are tagged from 1000, grid buttons 100 + their index in arrayTitle.
  static constexpr int kFirstRowTag = 1000;
  static constexpr int kFirstButtonTag = 100;
  static constexpr double kCloseDelay = 0.3;
  static constexpr double kSearchRearmDelay = 2;

  void loadView() override;
  void viewDidLoad() override;

  // The title of the personality type to show as chosen; "" for none.
  void setStrFigureLabel(std::string label) { strFigureLabel_ = std::move(label); }
  const std::string& strFigureLabel() const { return strFigureLabel_; }

  // Loads the types of the opposite sex and builds the grid from the first item's types.
  void getUserType();
  // The grid: "全部" first, then the types, in centred rows that wrap.
  void setTitles(const std::vector<std::shared_ptr<FigureTypes>>& types);
  std::shared_ptr<ui::Button> buttonWithFrame(ui::Rect frame, const std::string& text);

  void buttonClicked(ui::Button& button);
  void btnSexClicked(ui::Button& button);
  void btnSearchClicked(ui::Button& button);
  void tapClicked();
  void searchSome(const std::string& text);

  const std::shared_ptr<ui::ScrollView>& scroView() const { return scroView_; }
  const std::shared_ptr<ui::TextField>& fieldID() const { return fieldID_; }
  const std::shared_ptr<ui::View>& viewFirst() const { return viewFirst_; }
  const std::shared_ptr<ui::View>& viewSecond() const { return viewSecond_; }
  const std::shared_ptr<ui::Button>& btnSearch() const { return btnSearch_; }
  const std::shared_ptr<ui::Button>& btnMan() const { return btnMan_; }
  const std::shared_ptr<ui::Button>& btnGirl() const { return btnGirl_; }
  const std::shared_ptr<ui::Button>& btnAll() const { return btnAll_; }
  const std::vector<std::shared_ptr<FigureTypes>>& arrayTitle() const { return arrayTitle_; }
  const std::shared_ptr<ui::Button>& btnSelect() const { return btnSelect_; }
  const std::shared_ptr<FigureTypes>& figureType() const { return figureType_; }

 private:
  std::shared_ptr<ui::Button> sexButton(ui::Rect frame, const std::string& title, int tag);
  void closeLater();

  std::shared_ptr<ui::ScrollView> scroView_;
  std::shared_ptr<ui::TextField> fieldID_;
  std::shared_ptr<ui::View> viewSecond_;
  std::shared_ptr<ui::View> viewFirst_;
  std::shared_ptr<ui::Button> btnSearch_;
  std::shared_ptr<ui::Button> btnMan_;
  std::shared_ptr<ui::Button> btnGirl_;
  std::shared_ptr<ui::Button> btnAll_;
  std::vector<std::shared_ptr<FigureTypes>> arrayTitle_;
  double limitWidth_ = 0;
  double titileFont_ = 16;
  std::shared_ptr<ui::Button> btnSelect_;
  std::shared_ptr<FigureTypes> figureType_;
  std::string strFigureLabel_;
};
