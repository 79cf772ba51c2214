#include "app/account/UserCenterVC.h"

#include <optional>

#include "app/account/person/FeedBackViewController.h"
#include "app/account/settings/MoreViewController.h"
#include "app/account/person/PersonDetailVC.h"
#include "app/account/profile/ProfileUpdate.h"
#include "app/account/profile/SelfCenterVC.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/AppSettings.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/links/NamedScreens.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/views/RedMarkup.h"
#include "app/shell/models/UserModel.h"
#include "app/shell/screens/WebviewDetailsVC.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"
#include "platform/foundation/notification_center.h"
#include "platform/services/analytics.h"
#include "platform/services/remote_config.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

namespace {

using foundation::Value;

constexpr double kCentreHeaderHeight = 120;
constexpr double kCentreHeaderPadding = 39;
constexpr const char* kPriceSettingsClass = "PrivilegeVC";

double centreWidth() { return ui::Screen::main().bounds().width(); }

}  // namespace

UserCenterVC::~UserCenterVC() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

bool UserCenterVC::earnSwitchOn() {
  const auto parsed = foundation::json::parse(services::RemoteConfig::shared().value("MakeMoneyOpen"));
  if (!parsed || foundation::longLongValue(foundation::get(*parsed, "isOpen")) != 1) return false;
  return AppGeneral::closeVersion() != foundation::Bundle::main().shortVersion();
}

std::vector<std::vector<std::string>> UserCenterVC::rowLists(bool earnOn, bool woman) {
  std::vector<std::string> second = woman ? std::vector<std::string>{"积分兑换", "收礼清单", "收费设置", "会员特权"}
                                          : std::vector<std::string>{"收礼清单", "会员特权"};
  if (earnOn) second.emplace_back(woman ? "赚取积分" : "赚取金币");
  std::vector<std::string> third =
      earnOn ? std::vector<std::string>{"新手指导", "赏个好评", "意见反馈"} : std::vector<std::string>{"意见反馈"};
  return {{"个人信息"}, second, third, {"设置"}};
}

const char* UserCenterVC::iconOf(const std::string& title) {
  static const std::vector<std::pair<std::string, const char*>> icons{
      {"个人信息", "myinfo"},       {"收礼清单", "gift_list"},   {"会员特权", "member"},
      {"积分兑换", "experience_value"}, {"收费设置", "emale_privilege"}, {"赚取金币", "make_money"},
      {"赚取积分", "make_money"},   {"新手指导", "novice"},      {"赏个好评", "evaluateapp"},
      {"意见反馈", "feedback"},     {"设置", "more.png"}};
  for (const auto& [name, icon] : icons) {
    if (name == title) return icon;
  }
  return "";
}

void UserCenterVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  setNavStaus(2, "", false);
  const double width = centreWidth();
  view()->setFrame({0, 0, width, ui::Screen::main().bounds().height() - 50});
  setTableViewWithtytle(ui::TableViewStyle::Grouped, true);
  tableView()->setFrame(view()->bounds());
  tableView()->setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLine);
  tableView()->setSeparatorColor(ui::Color::hex("e5e5e5"));
  tableView()->refresh().removeFooter();
  setHeadView();
  foundation::NotificationCenter::defaultCenter().addObserver(
      this, kNotificationGetUserInfo, [weak = weakSelf<UserCenterVC>()](const auto&) {
        if (auto self = weak.lock()) self->getInfo();
      });
  getInfo();
}

void UserCenterVC::viewWillAppear(bool animated) {
  BaseTableViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) {
    navigation->navigationBar().setBackgroundImage(ui::Image::named("alpha_0.png"));
  }
}

void UserCenterVC::viewWillDisappear(bool animated) {
  BaseTableViewController::viewWillDisappear(animated);
  if (auto navigation = navigationController()) {
    navigation->navigationBar().setBackgroundImage(ui::Image::named("nav_head.png"));
  }
}

void UserCenterVC::setDataSource() {
  sections_ = rowLists(earnSwitchOn(), UserModel::sharedInstance()->sex() == 2);
}

void UserCenterVC::setHeadView() {
  setDataSource();
  const double width = centreWidth();
  headView_ = foundation::make<ParallaxHeaderView>(ui::Size{width, kCentreHeaderHeight},
                                                   ui::Image::named("head_user_info"));
  infoView_ = MoreListCell::load(2);
  if (infoView_) {
    infoView_->setFrame({0, 10, width, 180});
    infoView_->setUserInfoMessage();
    infoView_->btnFirst()->addTarget(weakSelf<UserCenterVC>(), &UserCenterVC::btnInfoClicked,
                                     ui::ControlEvent::TouchUpInside);
    infoView_->btnLeft()->addTarget(weakSelf<UserCenterVC>(), &UserCenterVC::btnWalletClicked,
                                    ui::ControlEvent::TouchUpInside);
    headView_->addBottomViews(infoView_, kCentreHeaderPadding);
  }
  tableView()->setTableHeaderView(headView_);
  tableView()->reloadData();
}

void UserCenterVC::headerRereshing() {
  BaseTableViewController::headerRereshing();
  getInfo();
  endRefreash();
}

void UserCenterVC::getInfo() {
  HYActivityIndicator::startActivityAnimation(*view());
  NetWorkConnect::manager()->postDataWith(
      Value::object(), kMyInfoPath,
      [weak = weakSelf<UserCenterVC>()](const Value& reply, const std::optional<net::Error>&) {
        if (auto self = weak.lock()) self->profileAnswered(reply);
      });
}

void UserCenterVC::profileAnswered(const Value& reply) {
  auto user = UserModel::modelObjectWithDictionary(reply);
  if (resultCode(user->result()) != kResultSuccess) return;
  UserModel::reloadWithModel(*user);
  setDataSource();
  if (infoView_) {
    infoView_->setUserInfoMessage();
    headView_->addBottomViews(infoView_, kCentreHeaderPadding);
    infoView_->setCoin(foundation::longLongValue(foundation::get(reply, "coin_count")),
                       foundation::textOf(foundation::get(reply, "alipay_account")));
  }
  ui::WebImage::setImage(*headView_->imageView(), UserModel::sharedInstance()->headimgpath(),
                         ui::Image::named("head_user_info"));
  tableView()->setTableHeaderView(headView_);
  tableView()->reloadData();
}

std::shared_ptr<ui::TableViewCell> UserCenterVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  const std::string& title = sections_[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.row)];
  auto cell = std::dynamic_pointer_cast<MoreListCell>(table.dequeueReusableCell(MoreListCell::kIconIdentifier));
  if (!cell) cell = MoreListCell::load(1);
  if (!cell) return nullptr;
  const double width = centreWidth();
  const auto user = UserModel::sharedInstance();
  cell->labelTitle()->setText(title);
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  cell->imgType()->setImage(ui::Image::named(iconOf(title)));
  const auto& right = cell->labelRight();
  right->setHidden(true);
  right->setAttributedText(std::nullopt);
  right->setTextColor(ui::Color::hex("b6b6b6"));
  cell->imgVip()->setHidden(true);
  const ui::Rect wideRight{160, 0, width - 190, MoreListCell::kRowHeight};
  if (title == "收费设置") {
    right->setFrame(wideRight);
    right->setHidden(false);
    const auto price = static_cast<long>(user->chatCoin());
    right->setText(price != 0 ? foundation::format("%ld金币/分钟", price) : "免费");
  } else if (title == "积分兑换") {
    right->setFrame(wideRight);
    right->setHidden(false);
    const std::string marked = foundation::format("<red>%d</red> 积分", static_cast<int>(user->moneyIntegral()));
    right->setText(red_markup::plain(marked));
    right->setAttributedText(red_markup::attributed(marked, ui::Color::red()));
  } else if (title == "赏个好评") {
    right->setFrame({110, 0, width - 145, MoreListCell::kRowHeight});
    right->setHidden(false);
    right->setText("求您赏个5星级好评，谢谢啦");
    right->setTextColor(ui::Color::hex("fe4a7a"));
  } else if (title == "会员特权") {
    if (user->vipLevel() > 0) {
      cell->imgVip()->setImage(ui::Image::named("vip_list"));
      cell->imgVip()->setHidden(false);
    } else {
      right->setFrame(wideRight);
      right->setHidden(false);
      right->setText("普通用户");
    }
  }
  return cell;
}

void UserCenterVC::push(std::shared_ptr<ui::ViewController> screen) {
  shell::pushHidingTabBar(*this, screen);
}

void UserCenterVC::didSelectRow(ui::TableView& table, ui::IndexPath path) {
  table.deselectRow(path, true);
  const std::string& title = sections_[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.row)];
  auto& analytics = services::Analytics::shared();
  if (title == "个人信息") {
    push(foundation::make<SelfCenterVC>());
  } else if (title == "收礼清单") {
    push(shell::makeScreen("GiftDetailVC"));
  } else if (title == "会员特权") {
    analytics.event("VipClicked");
    push(shell::makeScreen("VipDetaildVC"));
  } else if (title == "积分兑换") {
    push(shell::makeScreen("CoinExchangeVC"));
  } else if (title == "收费设置") {
    analytics.event("ChargingSetClicked");
    push(shell::makeScreen(kPriceSettingsClass));
  } else if (title.find("赚取") != std::string::npos) {
    push(shell::makeScreen("MakeMoneyVC"));
  } else if (title == "新手指导") {
    analytics.event("NewGuideClicked");
    auto guide = foundation::make<WebviewDetailsVC>();
    guide->setIsNews(true);
    push(guide);
  } else if (title == "赏个好评") {
    ui::Application::shared().openURL("itms-apps://itunes.apple.com/app/id" +
                                      AppSettings::current()->services.appStoreId);
  } else if (title == "意见反馈") {
    if (auto navigation = navigationController()) FeedBackViewController::presentServiceFeedback(*navigation);
  } else if (title == "设置") {
    analytics.event("MoreClicked");
    push(foundation::make<MoreViewController>());
  }
}

void UserCenterVC::btnInfoClicked() {
  auto page = foundation::make<PersonDetailVC>();
  page->setUserID(UserModel::sharedInstance()->userID());
  push(page);
}

void UserCenterVC::btnWalletClicked() { push(shell::makeScreen("WalletVC")); }

void UserCenterVC::didScroll(ui::ScrollView& scroll) {
  if (headView_) headView_->layoutHeaderViewForScrollViewOffset(scroll.contentOffset());
}
