#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/account/AlbumMD.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/AppServerApi.h"
#include "app/shell/BaseTableViewController.h"
#include "app/shell/ParallaxHeaderView.h"
#include "app/shell/PersonInfoModel.h"
#include "app/shell/PersonScreen.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"

class ChatScreen;
class GiftItems;
class GuardItems;
class GuardMD;
class PersonCell;
class PlayVoiceView;

// The page of one user: a stretchy header with the head image, the info row and the voice
// signature; one-row sections of details (album strip, id, level, distance, tags,
// certification, guard angels); on another user's page a bottom bar (gift, follow, contact)
// and a menu (report, blacklist, unfollow). The opener sets the user id before pushing it.
// Main thread only.
class PersonDetailVC : public BaseTableViewController,
                       public PersonScreen,
                       public ui::ActionSheetDelegate,
                       public ui::AlertViewDelegate {
  FOUNDATION_CLASS(PersonDetailVC)

 public:
  static constexpr const char* kAlbumKey = "相册";
  static constexpr const char* kGuardKey = "ANGLEGUARD";
  static constexpr const char* kDisabledTitle = "该用户已被禁用";
  static constexpr const char* kFollowTitle = "关注TA";
  static constexpr const char* kContactTitle = "联系TA";
  static constexpr const char* kCoinShortText = "您的金币余额不足，请先充值";
  static constexpr int kBarButtonTag = 100;
  static constexpr double kBarHeight = 50;
  static constexpr double kGiftButtonWidth = 60;

  ~PersonDetailVC() override;

  void setUserID(std::string userID) override { userID_ = std::move(userID); }
  const std::string& userID() const override { return userID_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void getInfo();
  void setTableHeadView();
  void setBottomBtn();
  void btnAddClicked();
  void buttonPhoneClicked();
  void toChat();
  // The chat with the user, brought back or opened; null on one's own page or without a stack.
  std::shared_ptr<ChatScreen> openChat();
  void showGiftView(int page);
  void giveGift(const std::shared_ptr<GiftItems>& gift, std::int64_t count);
  void sendGiftMessage(const std::shared_ptr<GiftItems>& gift, std::int64_t count);
  void btnGuardClicked();
  void btnMoreClicked();
  void btnRightClicked() override;
  void addBlack(const std::string& kind);
  void toFeedBack();
  void tapClicked();
  void showCoin();
  void headerRereshing() override;

  int numberOfSections(ui::TableView&) override { return static_cast<int>(sectionKeys_.size()); }
  int numberOfRows(ui::TableView&, int) override { return 1; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  double heightForRow(ui::TableView& table, ui::IndexPath path) override;
  void didSelectRow(ui::TableView& table, ui::IndexPath path) override;
  void didScroll(ui::ScrollView& scroll) override;
  void clickedButton(ui::ActionSheet& sheet, int buttonIndex) override;

  bool isOwnPage() const;
  const std::shared_ptr<PersonInfoModel>& personModel() const { return personModel_; }
  const std::vector<std::string>& sectionKeys() const { return sectionKeys_; }
  const std::shared_ptr<ParallaxHeaderView>& headView() const { return headView_; }
  const std::shared_ptr<PersonCell>& infoCell() const { return infoCell_; }
  const std::shared_ptr<PlayVoiceView>& playVoice() const { return playVoice_; }
  const std::shared_ptr<AlbumMD>& albumMD() const { return albumMD_; }
  const std::shared_ptr<GuardMD>& guardMD() const { return guardMD_; }
  const std::shared_ptr<GuardItems>& guardItem() const { return guardItem_; }
  const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
  const std::shared_ptr<ui::View>& pageNav() const { return pageNav_; }
  const std::shared_ptr<ui::ActionSheet>& menu() const { return menu_; }
  const std::shared_ptr<ui::AlertView>& alertCoin() const { return alertCoin_; }
  // The named buttons of the bottom bar, in order.
  std::vector<std::shared_ptr<ui::Button>> barButtons() const;

 private:
  void profileAnswered(const foundation::Value& reply);
  void albumAnswered(const foundation::Value& reply);
  void guardsAnswered(const foundation::Value& reply);
  void setBottomBtnsWithArray(const std::vector<std::string>& titles, bool disabled);
  void barButtonClicked(ui::Button& sender);
  void afterLogin(void (PersonDetailVC::*then)());
  void follow();
  void postBlack(const std::string& kind);
  void showAlert(const std::string& message);
  void addKey(const std::string& key, bool front);
  std::string detailOf(const std::string& key) const;
  std::vector<std::string> tagList() const;

  std::string userID_;
  std::shared_ptr<PersonInfoModel> personModel_;
  foundation::Value dicValue_ = foundation::Value::object();
  std::vector<std::string> sectionKeys_;
  std::shared_ptr<ParallaxHeaderView> headView_;
  std::shared_ptr<PersonCell> infoCell_;
  std::shared_ptr<PlayVoiceView> playVoice_;
  std::shared_ptr<AlbumMD> albumMD_;
  std::shared_ptr<GuardMD> guardMD_;
  std::shared_ptr<GuardItems> guardItem_;
  std::shared_ptr<ui::View> pageNav_;
  std::shared_ptr<ui::View> viewBottom_;
  std::shared_ptr<ui::ActionSheet> menu_;
  std::shared_ptr<ui::AlertView> alertCoin_;
  std::shared_ptr<ui::AlertView> alertNotice_;
  std::string pendingBlackKind_;
};
