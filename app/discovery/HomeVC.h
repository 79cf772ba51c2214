#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/screens/BaseTableViewController.h"
#include "app/shell/views/DefaultView.h"
#include "app/shell/models/FigureTypes.h"
#include "app/shell/net/ListPages.h"
#include "app/shell/links/NamedScreens.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/alert_view.h"

class HomeUsers;

// The application-server paths of the home list.
inline constexpr const char* kUserListPath = "/velqo/userlist";
inline constexpr const char* kNoticeConfigPath = "/velqo/noticeconfig";

// The home tab, titled "在线": a paged list of other users filtered by sex or by personality
// type, with a notice banner that the server configures. The left bar button shows the filter
// in brackets and opens the filter and search screen; the right one opens the friend lists.
//
// The filter changes through "NOTIFICATION_REFREASH_HOME_LIST": a text object is a sex filter
// ("0" all, "1" men, "2" women; "4" only drops the type filter), a dictionary object is a
// personality type in its dictionary form (FigureTypes::dictionaryRepresentation). Every
// change reloads page 1.
//
// Answers land on the page they asked for (see ListPages): a late answer never replaces or
// extends a list it was not asked for. Main thread only.
class HomeVC : public BaseTableViewController, public ui::AlertViewDelegate {
  FOUNDATION_CLASS(HomeVC)

 public:
  static constexpr double kRowHeight = 100;
  // The bars around the list: the navigation bar above, the tab bar below.
  static constexpr double kTopInset = 64;
  static constexpr double kBottomInset = 50;

  void viewDidLoad() override;

  // Requests page currentPage() with the filter of the moment.
  void getUserList();
  void headerRereshing() override;
  void footerRereshing() override;
  void updateSex(const foundation::Notification& notification);

  // The notice banner.
  void getNotice();
  void setHeader();
  void btnNoticeClicked();
  void btnCloseClicked();

  // The left bar button, showing the filter.
  void setCurrentAddress(const std::string& text);
  void tapLeftClicked();
  void btnRightClicked() override;

  void setDefaltView();
  void setFooterView();
  void setContentOffest();

  // Pushed with the tab bar hidden; a screen that is not part of the app yet does not open.
  void toPersonInfo();
  void toMakeMoney();
  void toVip();
  void toGoldCoins();
  void toFriend();
  void toMessage();

  static std::shared_ptr<ui::Label> separatorLineWithFrame(ui::Rect frame);

  // Table.
  int numberOfSections(ui::TableView&) override;
  int numberOfRows(ui::TableView&, int) override { return 1; }
  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  void didSelectRow(ui::TableView& table, ui::IndexPath path) override;

  void clickedButton(ui::AlertView& alert, int buttonIndex) override;

  const std::string& sexStr() const { return sexStr_; }
  const std::shared_ptr<FigureTypes>& figureType() const { return figureType_; }
  const std::shared_ptr<ui::View>& viewHeader() const { return viewHeader_; }
  const std::optional<foundation::Value>& dicPush() const { return dicPush_; }
  const std::shared_ptr<DefaultView>& defaltView() const { return defaltView_; }
  const std::shared_ptr<ui::AlertView>& alertFigure() const { return alertFigure_; }

 private:
  void onUserList(const ListPages::Ticket& ticket, const foundation::Value& reply);
  // The user a section shows; null outside the list.
  std::shared_ptr<HomeUsers> userOfSection(int section);
  void setInsetsBelow(double top);
  // Runs `then` once a user is logged in: at once, or after a login on the login screen it brings up.
  void checkLogin(void (HomeVC::*then)());

  std::string sexStr_ = "0";
  std::shared_ptr<ui::View> selectView_;
  std::shared_ptr<ui::View> viewHeader_;
  std::optional<foundation::Value> dicPush_;
  std::shared_ptr<FigureTypes> figureType_;
  std::shared_ptr<DefaultView> defaltView_;
  std::shared_ptr<ui::AlertView> alertFigure_;
  ListPages pages_;
};
