#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/screens/BaseViewController.h"
#include "app/shell/views/SelectView.h"
#include "platform/foundation/value.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

inline constexpr const char* kTopicCataloguePath = "/velqo/recommendhobby";
inline constexpr const char* kTopicLimitText = "您的兴趣太广泛了，最多可以选择9个兴趣话题，不要太贪心哦";

// "兴趣话题": the user picks up to nine interest topics from the catalogue the server
// recommends, one sideways page of topic buttons per category under a category bar, the
// chosen ones above as removable buttons. "完成" saves them as the profile's "hobby", or
// (isUpdate) hands them back to the profile form by notification. Main thread only.
class TopicInterestVC : public BaseViewController, public ui::ScrollViewDelegate {
  FOUNDATION_CLASS(TopicInterestVC)

 public:
  static constexpr std::size_t kMaxTopics = 9;
  static constexpr double kTitleFont = 16;
  static constexpr double kButtonHeight = 37;
  static constexpr double kLineStep = 49;
  static constexpr double kFirstLineTop = 20;
  static constexpr double kUpperMinHeight = 175;
  static constexpr int kChosenFirstTag = 200;
  static constexpr int kChosenLabelTag = 10;
  // When the screen closes after "完成".
  static constexpr double kCloseDelay = 0.5;

  // The current topics joined by ",".
  void setStrInterest(std::string interest) { strInterest_ = std::move(interest); }
  const std::string& strInterest() const { return strInterest_; }
  void setIsUpdate(bool update) { isUpdate_ = update; }
  bool isUpdate() const { return isUpdate_; }

  void viewDidLoad() override;

  void getHobby();
  void setUpSelectView();
  // The catalogue pages, one per category.
  void setTitles(const std::vector<std::vector<std::string>>& pages);
  void UpDateSelectBtn();
  void setSelectTitles();
  void buttonBottomClicked(ui::Button& sender);
  void buttonRemoveClicked(ui::Button& sender);
  void scroViewToCatory(const std::string& title);
  void btnCompleteClicked();
  void UpdateTags();
  void didEndDecelerating(ui::ScrollView& scroll) override;

  // The chosen topics joined by ","; "" for none.
  std::string topicsText() const;
  const std::vector<std::string>& arrSelect() const { return arrSelect_; }
  const foundation::Value& arrayHobby() const { return arrayHobby_; }
  const std::shared_ptr<SelectView>& selectView() const { return selectView_; }
  const std::shared_ptr<ui::ScrollView>& scroViewUp() const { return scroViewUp_; }
  const std::shared_ptr<ui::ScrollView>& scroViewDown() const { return scroViewDown_; }
  const std::shared_ptr<ui::Label>& labelGuide() const { return labelGuide_; }
  const std::shared_ptr<ui::AlertView>& alertMsg() const { return alertMsg_; }

 protected:
  void loadView() override;

 private:
  void placeBelowUpper();
  void closeLater();

  std::string strInterest_;
  bool isUpdate_ = false;
  foundation::Value arrayHobby_ = foundation::Value::array();
  std::vector<std::string> arrSelect_;
  std::shared_ptr<SelectView> selectView_;
  std::shared_ptr<ui::Label> labelGuide_;
  std::shared_ptr<ui::ScrollView> scroViewUp_;
  std::shared_ptr<ui::ScrollView> scroViewDown_;
  std::shared_ptr<ui::AlertView> alertMsg_;
};
