#include "app/discovery/HomeVC.h"

#include "app/discovery/SearchVC.h"
#include "app/shell/links/AccountLink.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/models/HomeModel.h"
#include "app/shell/links/NamedScreens.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/views/cells/PersonCell.h"
#include "app/shell/links/PersonScreen.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/format.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/reusable_cell.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kFilterFontSize = 15;

double homeScreenWidth() { return ui::Screen::main().bounds().width(); }

// The sex the own sex looks for: women for a man, men otherwise.
std::string oppositeSex() { return UserModel::sharedInstance()->sex() == 1 ? "2" : "1"; }

std::string bracketTitle(const std::string& sex) {
  if (sex == "1") return "(男)";
  if (sex == "2") return "(女)";
  if (sex == "0") return "(全部)";
  return {};
}

}  // namespace

void HomeVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  setAutomaticallyAdjustsScrollViewInsets(false);
  setNavStaus(1, "在线", false);

  setTableViewWithtytle(ui::TableViewStyle::Plain, true);
  setInsetsBelow(kTopInset);
  tableView()->setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLine);
  tableView()->setSeparatorColor(ui::Color::hex("e5e5e5"));
  tableView()->setDelaysContentTouches(true);

  setDefaltView();
  sexStr_ = UserModel::logInState() ? oppositeSex() : "0";
  setCurrentAddress("(全部)");
  getUserList();

  std::weak_ptr<HomeVC> weak = weakSelf<HomeVC>();
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.addObserver(this, kNotificationRefreshHomeList, [weak](const foundation::Notification& notification) {
    if (auto screen = weak.lock()) screen->updateSex(notification);
  });
  center.addObserver(this, kNotificationRefreshHomeNotice, [weak](const foundation::Notification&) {
    if (auto screen = weak.lock()) screen->getNotice();
  });

  selectView_ = foundation::make<ui::View>(ui::Rect{0, 0, homeScreenWidth(), kRowHeight});
  selectView_->setBackgroundColor(ui::Color::hex("ffe5b2"));
  getNotice();
  addItemWithTitle<HomeVC>("", "contacts", &HomeVC::btnRightClicked, false);
}

void HomeVC::getUserList() {
  foundation::Value parameters{{"page", currentPage()}};
  std::string buttonText;
  if (!figureType_ || figureType_->typesIdentifier() == "0") {
    parameters["sex"] = sexStr_;
    buttonText = bracketTitle(sexStr_);
  } else {
    buttonText = foundation::format("(%@)", figureType_->title());
    if (figureType_->title() == "全部") {
      parameters["sex"] = oppositeSex();
    } else {
      parameters["user_type_id"] = figureType_->typesIdentifier();
    }
  }
  setCurrentAddress(buttonText);
  HYActivityIndicator::startActivityAnimation(*view());

  const ListPages::Ticket ticket = pages_.request(currentPage());
  std::weak_ptr<HomeVC> weak = weakSelf<HomeVC>();
  NetWorkConnect::manager()->postDataWith(parameters, kUserListPath,
                                          [weak, ticket](const foundation::Value& reply, const auto&) {
                                            if (auto screen = weak.lock()) screen->onUserList(ticket, reply);
                                          });
}

void HomeVC::onUserList(const ListPages::Ticket& ticket, const foundation::Value& reply) {
  const auto model = HomeModel::modelObjectWithDictionary(reply);
  switch (pages_.land(ticket, resultCode(model->result()) == kResultSuccess)) {
    case ListPages::Landing::Stale:
      return;
    case ListPages::Landing::Replace:
      muArrayData().clear();
      [[fallthrough]];
    case ListPages::Landing::Append:
      muArrayData().insert(muArrayData().end(), model->users().begin(), model->users().end());
      tableView()->reloadData();
      break;
    case ListPages::Landing::Keep:
      break;
  }
  setCurrentPage(pages_.lastPage());
  if (ticket.page == 1) setContentOffest();
  setFooterView();
  endRefreash();
}

void HomeVC::headerRereshing() {
  BaseTableViewController::headerRereshing();
  getUserList();
}

void HomeVC::footerRereshing() {
  setCurrentPage(currentPage() + 1);
  getUserList();
}

void HomeVC::updateSex(const foundation::Notification& notification) {
  const foundation::Value& object = notification.object;
  if (object.is_string()) {
    if (foundation::intValue(object) != 4) sexStr_ = object.get<std::string>();
    figureType_ = nullptr;
  } else if (object.is_object()) {
    figureType_ = FigureTypes::modelObjectWithDictionary(object);
  }
  headerRereshing();
}

void HomeVC::setCurrentAddress(const std::string& text) {
  auto button = foundation::make<ui::Button>(
      ui::Rect{0, 0, AppGeneral::getTextWidth(text, kFilterFontSize) + 30, 40});
  button->setTitle(text);
  button->setTitleColor(ui::Color::white());
  button->titleLabel().setFont(ui::Font::system(kFilterFontSize));
  button->setImage(ui::Image::named("radar"));
  button->setTitleEdgeInsets({0, 8, 0, 0});
  button->addTarget(weakSelf<HomeVC>(), &HomeVC::tapLeftClicked, ui::ControlEvent::TouchUpInside);
  navigationItem().setLeftBarButtonItem(foundation::make<ui::BarButtonItem>(button));
}

void HomeVC::tapLeftClicked() {
  if (foundation::intValue(foundation::Value(UserModel::sharedInstance()->figureID())) > 0) {
    auto search = foundation::make<SearchVC>();
    if (!figureType_ || figureType_->typesIdentifier() != "0") {
      search->setStrFigureLabel(figureType_ ? figureType_->title() : "");
    }
    presentViewController(foundation::make<ui::NavigationController>(search), true);
    return;
  }
  if (!alertFigure_) {
    alertFigure_ = foundation::make<ui::AlertView>("", "需要完善您的性格类型，才可使用哦", weakSelf<HomeVC>(), "取消",
                                                   std::vector<std::string>{"去完善"});
  }
  if (!alertFigure_->isVisible()) alertFigure_->show();
}

void HomeVC::clickedButton(ui::AlertView& alert, int buttonIndex) {
  if (&alert != alertFigure_.get() || buttonIndex == alert.cancelButtonIndex()) return;
  shell::pushHidingTabBar(*this, AccountLink::current()->characterChooser(UserModel::sharedInstance()->figurelabel()));
}

void HomeVC::btnRightClicked() { checkLogin(&HomeVC::toFriend); }

// Logged out, the login check brings up the login screen and goes on after a login there;
// closing it answers no, which is ignored.
void HomeVC::checkLogin(void (HomeVC::*then)()) {
  std::weak_ptr<HomeVC> weak = weakSelf<HomeVC>();
  AccountLink::current()->logInStateCheck(*this, [weak, then](bool loggedIn) {
    auto self = weak.lock();
    if (loggedIn && self) ((*self).*then)();
  });
}

int HomeVC::numberOfSections(ui::TableView&) { return static_cast<int>(muArrayData().size()); }

std::shared_ptr<ui::TableViewCell> HomeVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  auto cell = ui::reusableOrLoadedCell<PersonCell>(table, PersonCell::kListIdentifier, PersonCell::kLayoutName);
  if (!cell) return nullptr;
  if (const auto user = userOfSection(path.section)) cell->setHomePerson(*user);
  cell->setSelectedBackgroundView(selectView_);
  return cell;
}

void HomeVC::didSelectRow(ui::TableView& table, ui::IndexPath path) {
  if (const auto user = userOfSection(path.section)) {
    shell::pushHidingTabBar(*this, PersonScreen::make(user->userID()));
  }
  table.deselectRow(path, true);
}

std::shared_ptr<HomeUsers> HomeVC::userOfSection(int section) {
  const auto& rows = muArrayData();
  if (section < 0 || static_cast<size_t>(section) >= rows.size()) return nullptr;
  return std::dynamic_pointer_cast<HomeUsers>(rows[static_cast<size_t>(section)]);
}

void HomeVC::setDefaltView() {
  if (!defaltView_) {
    defaltView_ = foundation::make<DefaultView>(ui::Rect{0, 88, homeScreenWidth(), 300}, "person", "暂无在线用户", "");
  }
  setFooterView();
}

void HomeVC::setFooterView() {
  const double width = homeScreenWidth();
  if (!muArrayData().empty()) {
    tableView()->setTableFooterView(foundation::make<ui::View>(ui::Rect{0, 0, width, 1}));
    return;
  }
  auto footer = foundation::make<ui::View>(ui::Rect{0, 0, width, defaltView_->frame().maxY()});
  footer->addSubview(defaltView_);
  defaltView_->labelMessage()->setText(
      figureType_ ? foundation::format("很抱歉未查找到【%@】类型的用户", figureType_->title()) : "暂无在线用户");
  tableView()->setTableFooterView(footer);
}

void HomeVC::setContentOffest() { tableView()->scrollRectToVisible({0, 0, homeScreenWidth(), 20}, true); }

void HomeVC::setInsetsBelow(double top) { tableView()->setContentInset({top, 0, kBottomInset, 0}); }

std::shared_ptr<ui::Label> HomeVC::separatorLineWithFrame(ui::Rect frame) {
  auto line = foundation::make<ui::Label>(frame);
  line->setBackgroundColor(ui::Color::hex("e5e5e5"));
  return line;
}


void HomeVC::toPersonInfo() { shell::pushScreenNamed(*this, "SelfCenterVC"); }
void HomeVC::toMakeMoney() { shell::pushScreenNamed(*this, "MakeMoneyVC"); }
void HomeVC::toVip() { shell::pushScreenNamed(*this, "VipDetaildVC"); }
void HomeVC::toGoldCoins() { shell::pushScreenNamed(*this, kCoinStoreScreen); }
void HomeVC::toFriend() { shell::pushScreenNamed(*this, "FriendListVC"); }
void HomeVC::toMessage() { shell::pushScreenNamed(*this, "MessageVC"); }
