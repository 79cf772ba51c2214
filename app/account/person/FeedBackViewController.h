#pragma once

#include <memory>
#include <string>

#include "app/shell/screens/BaseViewController.h"
#include "app/shell/links/ReportScreen.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_view.h"

// Reporting another user: the reason as free text, up to 1000 ideographs or 2000 other
// characters, sent to the server; after the server took it the screen goes back (to the
// settings screen when that is below). Also opens the feedback service's own screen for
// feedback to the app's makers. Main thread only.
class FeedBackViewController : public BaseViewController, public ReportScreen, public ui::TextViewDelegate {
  FOUNDATION_CLASS(FeedBackViewController)

 public:
  static constexpr const char* kReportPath = "/velqo/reportuser";
  static constexpr const char* kEmptyReasonText = "请输入举报原因";
  static constexpr double kReturnDelay = 0.3;

  // Presents the feedback service's screen modally from the navigation controller.
  static void presentServiceFeedback(ui::NavigationController& navigation);

  void setUpStytle(int style) override { upStytle_ = style; }
  int upStytle() const { return upStytle_; }
  void setUserID(std::string userID) override { userID_ = std::move(userID); }
  const std::string& userID() const { return userID_; }

  void viewDidLoad() override;
  void btnRightClicked() override;
  void btnLeftClicked() override;
  void addComment();

  bool shouldChangeText(ui::TextView& view, foundation::text::Range range, const std::string& replacement) override;
  void didChange(ui::TextView& view) override;
  void didBeginEditing(ui::TextView& view) override { showPlaceHolder(view); }
  void didEndEditing(ui::TextView& view) override { showPlaceHolder(view); }

  int limitCount() const { return limitCount_; }
  const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
  const std::shared_ptr<ui::Label>& labelPlaceHolder() const { return labelPlaceHolder_; }
  const std::shared_ptr<ui::Label>& labelCount() const { return labelCount_; }

 private:
  void showPlaceHolder(ui::TextView& view);

  int upStytle_ = 0;
  std::string userID_;
  int limitCount_ = 200;
  std::shared_ptr<ui::View> viewBg_;
  std::shared_ptr<ui::TextView> textView_;
  std::shared_ptr<ui::Label> labelPlaceHolder_;
  std::shared_ptr<ui::Label> labelCount_;
  std::shared_ptr<ui::AlertView> alert_;
};
