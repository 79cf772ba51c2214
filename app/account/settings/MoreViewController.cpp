/*
 * Shows the settings as a grouped table whose rows are recognised by their title, not by their
 * position. viewDidLoad fills sections_ once; cellForRow and didSelectRow look up the title there
 * and compare it with literals, so a renamed title has to change in all three places. The switches
 * are made once, outside the cells, and send their new state through postSwitch. The cache row
 * shows merroryCount_, which is measured on load and overwritten after clearing.
 */
#include "app/account/settings/MoreViewController.h"

#include <optional>

#include "app/account/settings/AboutUsViewController.h"
#include "app/account/settings/BlackListVC.h"
#include "app/account/settings/ModifyPassWordViewController.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/views/cells/MoreListCell.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "app/shell/screens/WebviewDetailsVC.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/image_loader.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace {

// Longer than kToastSeconds; used for the notice that a third-party login has no password to
// change here.
constexpr double kSettingsPasswordToast = 1.3;

std::shared_ptr<ui::Switch> settingsSwitch() { return foundation::make<ui::Switch>(ui::Rect{0, 0, 80, 40}); }

}  // namespace

// Sizes up to 0.009 MB, about 9437 bytes, count as no cache. Above that, 524288 bytes are 0.5 MB
// and give "512.00K", while 5242880 bytes give "5.00M". didSelectRow compares the result with
// kNoCacheText to decide whether there is something to clear.
std::string MoreViewController::cacheText(std::uintmax_t bytes) {
  const double megabytes = static_cast<double>(bytes) / 1024 / 1024;
  if (megabytes <= 0.009) return kNoCacheText;
  if (megabytes >= 1) return foundation::format("%.2fM", megabytes);
  return foundation::format("%.2fK", megabytes * 1024);
}

void MoreViewController::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  const auto user = UserModel::sharedInstance();
  const double width = ui::Screen::main().bounds().width();
  setNavStaus(1, "设置", true);
  setTableViewWithtytle(ui::TableViewStyle::Grouped, false);
  tableView()->setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLine);
  tableView()->setDelaysContentTouches(true);
  const bool woman = user->sex() == 2;
  // The first section has two rows when sex is 2 and one row otherwise, so the greeting row is row
  // 1 or row 0. This is why rows are matched by title.
  sections_ = {woman ? std::vector<std::string>{"守护隐藏", "主动打招呼"} : std::vector<std::string>{"主动打招呼"},
               {"黑名单"},
               {"修改密码", "清除缓存"},
               {"联系我们"}};
  if (woman) {
    // Stays null for other users, who have no row for it; btnSwitchChanged dereferences it and may
    // run only when it exists.
    switchBtn_ = settingsSwitch();
    switchBtn_->setOn(user->hideWatchman() == 1);
    switchBtn_->addTarget(weakSelf<MoreViewController>(), &MoreViewController::btnSwitchChanged,
                          ui::ControlEvent::ValueChanged);
  }
  // Without a login there is neither a footer nor a button, and btnLogOut_ stays null.
  if (UserModel::logInState()) {
    auto footer = foundation::make<ui::View>(ui::Rect{0, 0, width, 55});
    btnLogOut_ = foundation::make<ui::Button>(ui::Rect{0, 15, width, 40});
    btnLogOut_->setTitle("退出登录");
    btnLogOut_->titleLabel().setFont(ui::Font::system(16));
    btnLogOut_->setTitleColor(ui::Color::hex("3c3f41"));
    btnLogOut_->setBackgroundColor(ui::Color::white());
    btnLogOut_->addTarget(weakSelf<MoreViewController>(), &MoreViewController::btnLogOutClicked,
                          ui::ControlEvent::TouchUpInside);
    footer->addSubview(btnLogOut_);
    tableView()->setTableFooterView(footer);
  }
  labelVersion_ = foundation::make<ui::Label>(ui::Rect{0, ui::Screen::main().bounds().height() - 40, width, 20});
  labelVersion_->setTextAlignment(ui::TextAlignment::Center);
  labelVersion_->setTextColor(ui::Color::hex("b6b6b6"));
  labelVersion_->setFont(ui::Font::system(14));
  labelVersion_->setText("当前版本 V" + foundation::Bundle::main().shortVersion());
  view()->addSubview(labelVersion_);
  view()->bringSubviewToFront(labelVersion_.get());
  switchBtnHi_ = settingsSwitch();
  switchBtnHi_->setOn(user->sayHi() == 1);
  switchBtnHi_->addTarget(weakSelf<MoreViewController>(), &MoreViewController::btnSwitchHiChanged,
                          ui::ControlEvent::ValueChanged);
  // Comes last because it reloads the table: cellForRow hands the switches to the cells, so they
  // must exist by now.
  clearTmpPics();
}

// Measures the image cache on disk and redraws the rows. It deletes nothing; the clearing happens
// in didSelectRow.
void MoreViewController::clearTmpPics() {
  merroryCount_ = cacheText(net::ImageLoader::diskSize());
  tableView()->reloadData();
}

std::shared_ptr<ui::TableViewCell> MoreViewController::cellForRow(ui::TableView& table, ui::IndexPath path) {
  const std::string& title = sections_[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.row)];
  auto cell = std::dynamic_pointer_cast<MoreListCell>(table.dequeueReusableCell(MoreListCell::kPlainIdentifier));
  if (!cell) cell = MoreListCell::load(0);
  if (!cell) return nullptr;
  cell->labelTitle()->setText(title);
  // A reused cell may still carry another row's texts, button or switch, so everything is reset
  // before the title's own branch runs.
  cell->labelDetails()->setText("");
  cell->labelRight()->setText("");
  cell->labelDetails()->setHidden(true);
  if (cell->btnInstruments()) cell->btnInstruments()->setHidden(true);
  cell->setAccessoryView(nullptr);
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  if (title == "清除缓存") {
    const double width = ui::Screen::main().bounds().width();
    cell->labelDetails()->setText(merroryCount_);
    cell->labelDetails()->setHidden(false);
    // A 200 wide box ending 15 before the right edge, as high as the row: on a 375 wide screen it
    // starts at x = 160.
    cell->labelDetails()->setFrame({width - 15 - 200, 0, 200, 45});
    cell->detailTextLabel().setTextColor(ui::Color::hex("b6b6b6"));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
  } else if (title == "守护隐藏") {
    cell->setAccessoryView(switchBtn_);
    cell->setBtnDetail();
    // A reused cell may already have this target; removing it first keeps registrations from
    // piling up.
    cell->btnInstruments()->removeTarget(this);
    cell->btnInstruments()->addTarget(weakSelf<MoreViewController>(), &MoreViewController::btnInstrumentsClicked,
                                      ui::ControlEvent::TouchUpInside);
  } else if (title == "主动打招呼") {
    cell->setAccessoryView(switchBtnHi_);
  }
  // A switch takes the place of the arrow. This has to follow the branches, since they decide
  // whether there is an accessory view.
  if (cell->accessoryView()) cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
  return cell;
}

// Does nothing when the screen is not inside a navigation controller.
void MoreViewController::push(std::shared_ptr<ui::ViewController> screen) {
  if (auto navigation = navigationController()) navigation->pushViewController(std::move(screen), true);
}

// The two switch rows match no branch, so tapping them only removes the highlight; their switches
// report changes themselves.
void MoreViewController::didSelectRow(ui::TableView& table, ui::IndexPath path) {
  table.deselectRow(path, true);
  const std::string& title = sections_[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.row)];
  if (title == "联系我们") {
    push(foundation::make<AboutUsViewController>());
  } else if (title == "清除缓存") {
    // The displayed text doubles as the state: after a clearing it equals kNoCacheText, so a
    // second tap only shows the toast.
    if (merroryCount_ == kNoCacheText) {
      AppGeneral::showMessage(kNoCacheText, kToastSeconds);
      return;
    }
    net::ImageLoader::clearDisk();
    // Set directly instead of measuring the disk again; the reload then brings it into the row.
    merroryCount_ = kNoCacheText;
    tableView()->reloadData();
    AppGeneral::showMessage("已清空", kToastSeconds);
  } else if (title == "黑名单") {
    push(foundation::make<BlackListVC>());
  } else if (title == "修改密码") {
    // Accounts that came in through a third-party platform are stopped here, before the password
    // screen is made.
    if (foundation::UserDefaults::standard().boolFor(kLoginThirdPlatformKey)) {
      AppGeneral::showMessage(kThirdPartyText, kSettingsPasswordToast);
      return;
    }
    auto change = foundation::make<ModifyPassWordViewController>();
    change->setHidesBottomBarWhenPushed(true);
    push(change);
  }
}

// The switch has already moved when this runs, so isOn() is the new state, sent as 1 or 0.
void MoreViewController::btnSwitchChanged() { updateHarss(switchBtn_->isOn() ? 1 : 0); }

void MoreViewController::btnSwitchHiChanged() { updateSayHi(switchBtnHi_->isOn() ? 1 : 0); }

void MoreViewController::updateHarss(int on) { postSwitch(kHideGuardPath, "is_hide", on); }

void MoreViewController::updateSayHi(int on) { postSwitch(kSayHiPath, "is_send_active_msg", on); }

// Sends one setting as a single key with 1 or 0. The callback captures nothing of the screen, so a
// success is still announced, by toast and notification, after the screen has closed. On a refusal
// neither happens.
void MoreViewController::postSwitch(const char* path, const char* key, int on) {
  HYActivityIndicator::startActivityAnimation(*view());
  NetWorkConnect::manager()->postDataWith(
      foundation::Value{{key, on}}, path, [](const foundation::Value& reply, const std::optional<net::Error>&) {
        if (replyResult(reply) != kResultSuccess) return;
        AppGeneral::showMessage("设置成功", kToastSeconds);
        foundation::NotificationCenter::defaultCenter().post(kNotificationGetUserInfo);
      });
}

void MoreViewController::btnInstrumentsClicked() {
  auto guide = foundation::make<WebviewDetailsVC>();
  guide->setIsNews(true);
  guide->setHidesBottomBarWhenPushed(true);
  push(guide);
}

void MoreViewController::btnLogOutClicked() {
  AppGeneral::LogOut();
  AppGeneral::userOffline();
}
