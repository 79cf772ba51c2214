#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "app/account/photos/DDPhotoPageViewController.h"
#include "app/shell/views/AppendImgView.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

// The album browser of the image strip: its photos one by one, full screen, with a top bar
// holding the page label, a back button and a delete button that takes the shown photo out of
// the strip at once. A single tap hides or shows the bar. Main thread only.
class DDNavBrowserViewController : public DDPhotoPageViewController {
  FOUNDATION_CLASS(DDNavBrowserViewController)

 public:
  static constexpr double kBarHeight = 64;
  static constexpr double kBarSlideDuration = 0.23;
  static constexpr double kLabelFontSize = 14;

  // Presents the browser over `controller` at page `currentPage` of `entries` (the strip's
  // photos, in strip order), cross-dissolving.
  static std::shared_ptr<DDNavBrowserViewController> showBrowserView(BaseViewController& controller,
                                                                     const std::shared_ptr<AppendImgView>& appendView,
                                                                     std::vector<AppendImgView::Entry> entries,
                                                                     std::size_t currentPage);

  void viewDidLoad() override;

  const std::vector<AppendImgView::Entry>& muArrayData() const { return muArrayData_; }
  const std::shared_ptr<ui::View>& viewNav() const { return viewNav_; }
  const std::shared_ptr<ui::Label>& labelCurrent() const { return labelCurrent_; }
  const std::shared_ptr<ui::Button>& deleteButton() const { return btnDelete_; }
  const std::shared_ptr<ui::Button>& backButton() const { return btnBack_; }

  void btnBackClicked();
  void btnDeleteClicked();

 protected:
  void pageControllerWillTransitionToViewControllers(std::size_t index) override;
  void didRecognizeSingleTapWithNotification(const foundation::Notification& notification) override;

 private:
  void buildPages();
  void changeTitle();
  void showViewNav();

  std::vector<AppendImgView::Entry> muArrayData_;
  std::weak_ptr<AppendImgView> weakAppend_;
  std::shared_ptr<ui::View> viewNav_;
  std::shared_ptr<ui::Label> labelCurrent_;
  std::shared_ptr<ui::Button> btnBack_;
  std::shared_ptr<ui::Button> btnDelete_;
};
