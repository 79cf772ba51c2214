#pragma once

#include <memory>

#include "app/shell/models/GiftItems.h"
#include "app/shell/models/GiftMD.h"
#include "app/shell/screens/BaseTableViewController.h"
#include "app/shell/views/GuardView.h"
#include "app/shell/views/ParallaxHeaderView.h"
#include "app/shell/models/PersonInfoModel.h"
#include "platform/foundation/value.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"

// One user's guard: under a stretchy header with the user's blurred photo, the guard's badge
// and name, the total value of the guard's gifts to the user, and a grid of those gifts, four a
// row. Until an answer brings at least one gift it says "暂无守护者"; a later empty or refused
// answer keeps what is shown. The table has no rows: header and footer hold everything.
// Set personModel before the screen loads. Main thread only.
class GuardPersonVC : public BaseTableViewController {
  FOUNDATION_CLASS(GuardPersonVC)

 public:
  static constexpr const char* kGuardGiftListPath = "/velqo/watchmangiftlist";
  static constexpr const char* kNoGuardText = "暂无守护者";
  static constexpr const char* kBecomeGuardText = "送对方礼物可成为TA的守护者哦！";
  static constexpr double kHeaderImageHeight = 180;
  static constexpr double kBlurRadius = 6.8;
  // Gift cells are tagged kGiftCellTagBase + their tag; their labels kGiftLabelTag.
  static constexpr int kGiftCellTagBase = 200;
  static constexpr int kGiftLabelTag = 10;

  void setPersonModel(std::shared_ptr<PersonInfoModel> model) { personModel_ = std::move(model); }
  const std::shared_ptr<PersonInfoModel>& personModel() const { return personModel_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void getGiftList();
  void headerRereshing() override;
  void tapClicked(ui::GestureRecognizer& sender);
  void didScroll(ui::ScrollView& scroll) override;
  std::shared_ptr<ui::View> messageView(int tag, const GiftItems& model, ui::Rect frame);

  void setHeadView();
  void setFooterView();
  void setGiftView();

  const std::shared_ptr<GiftMD>& giftMD() const { return giftMD_; }
  const std::shared_ptr<ParallaxHeaderView>& headView() const { return headView_; }
  const std::shared_ptr<GuardView>& guardView() const { return guardView_; }
  const std::shared_ptr<ui::Label>& labelGuard() const { return labelGuard_; }
  const std::shared_ptr<ui::Label>& labelDetails() const { return labelDetails_; }
  const std::shared_ptr<ui::View>& viewGift() const { return viewGift_; }

 private:
  void onGiftList(const foundation::Value& reply);
  void showHeadImage();

  std::shared_ptr<PersonInfoModel> personModel_;
  std::shared_ptr<GiftMD> giftMD_;
  std::shared_ptr<ParallaxHeaderView> headView_;
  // The badge and the white panel under it, on the header's lower edge.
  std::shared_ptr<ui::View> headBottom_;
  std::shared_ptr<GuardView> guardView_;
  std::shared_ptr<ui::Label> labelGuard_;
  std::shared_ptr<ui::Label> labelDetails_;
  std::shared_ptr<ui::View> viewGift_;
};
