#include "app/account/UserCenterVC.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/account/settings/AboutUsViewController.h"
#include "app/account/settings/BlackListVC.h"
#include "app/account/settings/MoreViewController.h"
#include "app/account/person/PersonDetailVC.h"
#include "app/account/profile/SelfCenterVC.h"
#include "app/calls/PrivilegeVC.h"
#include "app/economy/CoinExchangeVC.h"
#include "app/economy/GetMoneyVC.h"
#include "app/shell/AppGeneral.h"
#include "demo/appserver/discovery/PeopleHandlers.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/image_loader.h"
#include "platform/services/remote_config.h"
#include "platform/ui/device.h"
#include "platform/ui/feedback_view_controller.h"
#include "platform/ui/media_library.h"
#include "platform/ui/pasteboard.h"
#include "tests/app/account/profile_fixture.h"

namespace {

using demo::PeopleHandlers;
using foundation::Value;
using Rows = std::vector<std::vector<std::string>>;

class UserCentre : public ProfileScreens {
 protected:
  void SetUp() override {
    ProfileScreens::SetUp();
    if (HasFatalFailure()) return;
    people = PeopleHandlers::install(*loopback);
  }

  void setOwn(const Value& extra) {
    auto own = profiles->ownProfile();
    for (const auto& [key, value] : extra.items()) own[key] = value;
    profiles->setOwnProfile(own);
  }

  ui::IndexPath pathOf(const Rows& sections, const std::string& title) {
    for (std::size_t s = 0; s < sections.size(); ++s) {
      for (std::size_t r = 0; r < sections[s].size(); ++r) {
        if (sections[s][r] == title) return {static_cast<int>(s), static_cast<int>(r)};
      }
    }
    ADD_FAILURE() << "no row " << title;
    return {0, 0};
  }

  std::shared_ptr<MoreListCell> rowCell(BaseTableViewController& screen, const Rows& sections,
                                        const std::string& title) {
    return std::dynamic_pointer_cast<MoreListCell>(h.cell(screen.tableView(), pathOf(sections, title)));
  }

  std::shared_ptr<ui::ViewController> selectOpens(BaseTableViewController& screen, const Rows& sections,
                                                  const std::string& title) {
    h.select(screen.tableView(), pathOf(sections, title));
    settle();
    h.advance(1);
    auto top = h.top();
    if (top.get() != &screen) stack->popToViewController(&screen, false);
    h.advance(1);
    return top.get() == &screen ? nullptr : top;
  }

  std::shared_ptr<PeopleHandlers> people;
};

TEST(UserCentreRows, FourVariantsBySexAndTheEarnSwitch) {
  EXPECT_EQ(UserCenterVC::rowLists(false, true),
            (Rows{{"个人信息"}, {"积分兑换", "收礼清单", "收费设置", "会员特权"}, {"意见反馈"}, {"设置"}}));
  EXPECT_EQ(UserCenterVC::rowLists(true, true),
            (Rows{{"个人信息"},
                  {"积分兑换", "收礼清单", "收费设置", "会员特权", "赚取积分"},
                  {"新手指导", "赏个好评", "意见反馈"},
                  {"设置"}}));
  EXPECT_EQ(UserCenterVC::rowLists(false, false), (Rows{{"个人信息"}, {"收礼清单", "会员特权"}, {"意见反馈"}, {"设置"}}));
  EXPECT_EQ(UserCenterVC::rowLists(true, false),
            (Rows{{"个人信息"}, {"收礼清单", "会员特权", "赚取金币"}, {"新手指导", "赏个好评", "意见反馈"}, {"设置"}}));
}

TEST_F(UserCentre, TheEarnSwitchNeedsAnOpenConfigAndAnotherVersionClosed) {
  auto& config = services::RemoteConfig::shared();
  const std::string running = foundation::Bundle::main().shortVersion();
  struct Case {
    const char* open;
    std::string closed;
    bool on;
  } cases[] = {{"", "0.0.1", false},
               {"not json", "0.0.1", false},
               {R"({"isOpen":0})", "0.0.1", false},
               {R"({"isOpen":1})", running, false},
               {R"({"isOpen":1})", "", false},
               {R"({"isOpen":1})", "0.0.1", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.open) + " / " + c.closed);
    config.set("MakeMoneyOpen", c.open);
    config.set("CloseVersion", c.closed);
    EXPECT_EQ(UserCenterVC::earnSwitchOn(), c.on);
  }
}

TEST_F(UserCentre, TheHeaderAndRowsFollowTheProfileAnswer) {
  setOwn({{"coin_count", 88}, {"chat_coin", 8}, {"vip_level", 0}, {"money_coin_count", 30}});
  auto centre = push(foundation::make<UserCenterVC>());
  EXPECT_EQ(centre->sections()[1][0], "积分兑换");
  ASSERT_TRUE(centre->infoView());
  EXPECT_EQ(centre->infoView()->btnLeft()->title(), " 金币：88");
  EXPECT_EQ(rowCell(*centre, centre->sections(), "收费设置")->labelRight()->text(), "8金币/分钟");
  EXPECT_EQ(rowCell(*centre, centre->sections(), "会员特权")->labelRight()->text(), "普通用户");
  EXPECT_EQ(rowCell(*centre, centre->sections(), "积分兑换")->labelRight()->text(), "30 积分");

  // Any screen asking for the user's data again refreshes the centre.
  setOwn({{"chat_coin", 0}, {"vip_level", 2}});
  foundation::NotificationCenter::defaultCenter().post(kNotificationGetUserInfo);
  settle();
  EXPECT_EQ(rowCell(*centre, centre->sections(), "收费设置")->labelRight()->text(), "免费");
  auto vip = rowCell(*centre, centre->sections(), "会员特权");
  EXPECT_TRUE(vip->labelRight()->isHidden());
  EXPECT_FALSE(vip->imgVip()->isHidden());
}

TEST_F(UserCentre, RowsAndHeaderButtonsOpenTheirScreens) {
  auto centre = push(foundation::make<UserCenterVC>());
  const Rows sections = centre->sections();
  EXPECT_TRUE(std::dynamic_pointer_cast<SelfCenterVC>(selectOpens(*centre, sections, "个人信息")));
  EXPECT_TRUE(std::dynamic_pointer_cast<MoreViewController>(selectOpens(*centre, sections, "设置")));
  EXPECT_TRUE(std::dynamic_pointer_cast<PrivilegeVC>(selectOpens(*centre, sections, "收费设置")));
  h.select(centre->tableView(), pathOf(sections, "意见反馈"));
  h.advance(1);
  auto feedback = std::dynamic_pointer_cast<ui::FeedbackViewController>(h.presented());
  ASSERT_TRUE(feedback);
  EXPECT_TRUE(feedback->modalStyle());
  feedback->dismissViewController(false);
  h.advance(1);

  centre->infoView()->btnFirst()->sendActions(ui::ControlEvent::TouchUpInside);
  h.advance(1);
  auto own = std::dynamic_pointer_cast<PersonDetailVC>(h.top());
  ASSERT_TRUE(own);
  EXPECT_EQ(own->userID(), "500");
}

TEST_F(UserCentre, TheFeedbackScreenShowsItsTitleAndClosesItself) {
  auto centre = push(foundation::make<UserCenterVC>());
  h.select(centre->tableView(), pathOf(centre->sections(), "意见反馈"));
  h.advance(1);
  ASSERT_TRUE(std::dynamic_pointer_cast<ui::FeedbackViewController>(h.presented()));
  EXPECT_TRUE(h.exists(testkit::byText(ui::FeedbackViewController::kTitle)));
  h.tap(h.find(testkit::byText(ui::FeedbackViewController::kCloseTitle)));
  h.advance(1);
  EXPECT_FALSE(h.presented()) << "the way back from the service's screen";
  EXPECT_EQ(h.top(), centre);
}

TEST_F(UserCentre, TheWithdrawalOpensThroughThePointsExchangeAndNotInBindingMode) {
  services::RemoteConfig::shared().set(CoinExchangeVC::kConfigKey, R"({"isOpen":1})");
  services::RemoteConfig::shared().set("CloseVersion", "0.0.1");
  auto centre = push(foundation::make<UserCenterVC>());
  h.select(centre->tableView(), pathOf(centre->sections(), "积分兑换"));
  settle();
  h.advance(1);
  ASSERT_TRUE(std::dynamic_pointer_cast<CoinExchangeVC>(h.top()));
  h.tap(h.find(testkit::byTag(CoinExchangeVC::kTileTagBase)));
  h.advance(1);
  auto cash = std::dynamic_pointer_cast<GetMoneyVC>(h.top());
  ASSERT_TRUE(cash);
  EXPECT_EQ(cash->fieldMoney()->text(), "30元");
  EXPECT_FALSE(cash->isBunding()) << "an unbound user binds in place and goes on to withdraw";
}

TEST(SettingsCache, SizesShowInKilobytesOrMegabytes) {
  EXPECT_EQ(MoreViewController::cacheText(512 * 1024), "512.00K");
  EXPECT_EQ(MoreViewController::cacheText(5 * 1024 * 1024 / 2), "2.50M");
  EXPECT_EQ(MoreViewController::cacheText(0), MoreViewController::kNoCacheText);
  EXPECT_EQ(MoreViewController::cacheText(9 * 1024), MoreViewController::kNoCacheText);
}

TEST_F(UserCentre, SettingsSwitchesAreTappedByTheirRowsLabel) {
  auto settings = push(foundation::make<MoreViewController>());
  ASSERT_TRUE(h.tapText("主动打招呼"));
  settle();
  EXPECT_TRUE(settings->switchBtnHi()->isOn());
  EXPECT_EQ(people->switches()[PeopleHandlers::kSayHiPath], "1");
  EXPECT_FALSE(settings->switchBtn()->isOn()) << "the other row's switch stays";
}

TEST_F(UserCentre, SettingsSectionsBySexAndTheSwitchesPost) {
  auto settings = push(foundation::make<MoreViewController>());
  EXPECT_EQ(settings->sections(), (Rows{{"守护隐藏", "主动打招呼"}, {"黑名单"}, {"修改密码", "清除缓存"}, {"联系我们"}}));
  auto guardRow = rowCell(*settings, settings->sections(), "守护隐藏");
  EXPECT_EQ(guardRow->accessoryView(), settings->switchBtn());
  ASSERT_TRUE(guardRow->btnInstruments());
  EXPECT_FALSE(guardRow->btnInstruments()->isHidden());
  EXPECT_TRUE(settings->btnLogOut());

  h.notifications().clear();
  settings->switchBtnHi()->simulateFlip();
  settle();
  settings->switchBtn()->simulateFlip();
  settle();
  EXPECT_EQ(people->switches()[PeopleHandlers::kSayHiPath], "1");
  EXPECT_EQ(people->switches()[PeopleHandlers::kHideGuardPath], "1");
  EXPECT_TRUE(h.overlays().everShowed("设置成功"));
  EXPECT_EQ(posted(kNotificationGetUserInfo).size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<BlackListVC>(selectOpens(*settings, settings->sections(), "黑名单")));
  stack->popToViewController(below.get(), false);
  h.advance(1);

  auto man = UserModel::sharedInstance();
  man->setSex(1);
  UserModel::SaveLogIN(false);
  auto plain = push(foundation::make<MoreViewController>());
  EXPECT_EQ(plain->sections()[0], (std::vector<std::string>{"主动打招呼"}));
  EXPECT_FALSE(plain->switchBtn());
  EXPECT_FALSE(plain->btnLogOut()) << "no logout while logged out";
}

TEST_F(UserCentre, ClearingTheCacheAndTheThirdPartyPasswordBlock) {
  std::filesystem::create_directories(net::ImageLoader::diskFolder());
  std::ofstream(net::ImageLoader::diskFolder() + "/a", std::ios::binary) << std::string(512 * 1024, 'x');
  auto settings = push(foundation::make<MoreViewController>());
  EXPECT_EQ(settings->merroryCount(), "512.00K");
  EXPECT_EQ(rowCell(*settings, settings->sections(), "清除缓存")->labelDetails()->text(), "512.00K");
  selectOpens(*settings, settings->sections(), "清除缓存");
  EXPECT_TRUE(h.overlays().everShowed("已清空"));
  EXPECT_EQ(net::ImageLoader::diskSize(), 0u);
  EXPECT_EQ(settings->merroryCount(), MoreViewController::kNoCacheText);
  h.overlays().clear();
  selectOpens(*settings, settings->sections(), "清除缓存");
  EXPECT_TRUE(h.overlays().everShowed(MoreViewController::kNoCacheText));
  EXPECT_FALSE(h.overlays().everShowed("已清空"));

  foundation::UserDefaults::standard().set(kLoginThirdPlatformKey, true);
  EXPECT_FALSE(selectOpens(*settings, settings->sections(), "修改密码"));
  EXPECT_TRUE(h.overlays().everShowed(MoreViewController::kThirdPartyText));
  foundation::UserDefaults::standard().set(kLoginThirdPlatformKey, false);
  EXPECT_TRUE(selectOpens(*settings, settings->sections(), "修改密码"));
}

TEST_F(UserCentre, LogoutReportsStateZeroAndLeavesTheUserLoggedOut) {
  auto settings = push(foundation::make<MoreViewController>());
  ASSERT_TRUE(h.tap(settings->btnLogOut()));
  settle();
  EXPECT_FALSE(UserModel::logInState());
  const auto reports = received(demo::AccountHandlers::kOnlineStatePath);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().param("state"), "0");
  EXPECT_EQ(chat->logOuts, 1);
}

TEST_F(UserCentre, TheContactPageCopiesSavesAndCalls) {
  auto about = push(foundation::make<AboutUsViewController>());
  ASSERT_TRUE(h.tap(about->btnCopy()));
  EXPECT_EQ(ui::Pasteboard::general().string(), about->labelAccount()->text());
  EXPECT_TRUE(h.overlays().showing("拷贝成功"));
  about->longTapClicked();
  h.runUntilIdle();
  EXPECT_TRUE(h.overlays().everShowed("保存图片成功"));
  EXPECT_EQ(ui::MediaLibrary::shared()->savedPhotos().size(), 1u);
  ui::MediaLibrary::shared()->setSavingAllowed(false);
  about->saveImageToPhotos();
  h.runUntilIdle();
  EXPECT_TRUE(h.overlays().everShowed("保存图片失败"));
  ui::MediaLibrary::shared()->setSavingAllowed(true);

  ui::Device::current().setModelForTest("iPad");
  about->tapClicked();
  EXPECT_TRUE(h.overlays().everShowed("您的设备不能打电话!"));
}

}  // namespace
