/*
 * Loads the user's houses, shows one section for each plus a last one for a new house, and turns
 * taps into requests or new screens. The section index links the steps: cellForRow() writes it
 * into the button tags, and the tap handlers that concern a house give the tag to houseAt() to
 * find it in muArrayData(). Replies come back through lambdas that hold the screen weakly, so an
 * answer that arrives after the screen is gone does nothing here. The invitation count is a
 * separate request and only decides the bar's right button.
 */
#include "app/house/HouseListVC.h"

#include "app/house/HouseDetailVC.h"
#include "app/house/HouseHoldCell.h"
#include "app/house/HouseItems.h"
#include "app/house/HouseMD.h"
#include "app/house/HouseNotifications.h"
#include "app/house/HouseScreenActions.h"
#include "app/house/InvitationListVC.h"
#include "app/house/ShowHouseGradeView.h"
#include "app/house/ShowHouseView.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/CoinNotEnough.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/analytics.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

HouseListVC::~HouseListVC() {
  // The observer was registered under this pointer, so the registration must end before the object
  // does.
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  if (viewNav()) viewNav()->removeFromSuperview();
  setViewNav(nullptr);
}

void HouseListVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  services::Analytics::shared().event("LoveHouseClicked");
  house_actions::setUpTable(*this, "爱情公寓");
  addItemWithTitle("", "invitationmsg", &HouseListVC::btnRightClicked, false);
  setNavView();
  headerRereshing();
  // Builds btnRight_ before viewWillAppear() asks for the invitation count, because
  // onInviteCount() may put it in the bar.
  setNavHead();
  // The notification centre keeps the handler; a strong pointer in it would keep the screen alive,
  // and the destructor that removes the observer would not run.
  std::weak_ptr<HouseListVC> weak = weakSelf<HouseListVC>();
  foundation::NotificationCenter::defaultCenter().addObserver(this, kNotificationRefreshHouseList,
                                                              [weak](const foundation::Notification&) {
                                                                if (auto screen = weak.lock()) screen->headerRereshing();
                                                              });
  auto& defaults = foundation::UserDefaults::standard();
  defaults.set(AppGeneral::getHouseTag(), true);
  defaults.synchronize();
}

void HouseListVC::viewWillAppear(bool animated) {
  BaseTableViewController::viewWillAppear(animated);
  house_actions::showClearBar(*this);
  setNavView();
  // Asked again at each appearance, since the count may have changed while another screen was on
  // top.
  getInviteListCount();
}

void HouseListVC::viewWillDisappear(bool animated) {
  BaseTableViewController::viewWillDisappear(animated);
  house_actions::restoreBar(*this);
}

void HouseListVC::setNavHead() {
  auto title = foundation::make<ui::ImageView>();
  title->setImage(ui::Image::named("lovehouse.png"));
  // A missing picture gives a zero size instead of a null access.
  const ui::Size size = title->image() ? title->image()->size() : ui::Size{};
  title->setFrame({0, 0, size.width, size.height});
  navigationItem().setTitleView(title);
  auto button = foundation::make<ui::Button>(ui::Rect{0, 0, 40, 40});
  button->setImage(ui::Image::named("invite_pic"));
  button->addTarget(weakSelf<HouseListVC>(), &HouseListVC::btnRightClicked, ui::ControlEvent::TouchUpInside);
  // Only kept here; onInviteCount() puts it in the bar once the count reaches 1.
  btnRight_ = foundation::make<ui::BarButtonItem>(button);
}

void HouseListVC::headerRereshing() {
  getHouseList();
  // Ends the pull-to-refresh at once, without waiting for the reply; the indicator started by
  // getHouseList() stands for the wait.
  tableView()->refresh().headerEndRefreshing();
}

void HouseListVC::getHouseList() {
  HYActivityIndicator::startActivityAnimation(*view());
  std::weak_ptr<HouseListVC> weak = weakSelf<HouseListVC>();
  NetWorkConnect::manager()->postDataWith(foundation::Value::object(), kHouseListPath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            if (auto screen = weak.lock()) screen->onHouseList(reply);
                                          });
}

// Only a good answer changes the list: after a failed one the houses and the new-house price
// of the last good answer stay, so a new house is never offered at a price nobody answered.
void HouseListVC::onHouseList(const foundation::Value& reply) {
  const auto model = HouseMD::modelObjectWithDictionary(reply);
  if (resultCode(model->result()) != kResultSuccess) return;
  auto& rows = muArrayData();
  rows.clear();
  AppGeneral::sharedInstance()->setBuyHouseCoin(static_cast<std::int64_t>(model->newHouseCoinCount()));
  rows.insert(rows.end(), model->items().begin(), model->items().end());
  // The extra row goes last, so house indexes match the reply's order: 3 houses give 4 sections,
  // with the placeholder at index 3. An empty list still shows that one card.
  auto placeholder = foundation::make<HouseItems>();
  placeholder->setHouseId(HouseItems::kPlaceholderId);
  rows.push_back(placeholder);
  tableView()->reloadData();
}

void HouseListVC::getInviteListCount() {
  std::weak_ptr<HouseListVC> weak = weakSelf<HouseListVC>();
  NetWorkConnect::manager()->postDataWith(foundation::Value::object(), kInvitationCountPath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            if (auto screen = weak.lock()) screen->onInviteCount(reply);
                                          });
}

void HouseListVC::onInviteCount(const foundation::Value& reply) {
  // From 1 up btnRight_ is shown; below that the item of viewDidLoad() is added again.
  if (foundation::intValue(foundation::get(reply, "invite_count")) < 1) {
    addItemWithTitle("", "invitationmsg", &HouseListVC::btnRightClicked, false);
  } else {
    navigationItem().setRightBarButtonItem(btnRight_);
  }
}

void HouseListVC::btnRightClicked() {
  auto navigation = navigationController();
  if (!navigation) return;
  auto invitations = foundation::make<InvitationListVC>();
  invitations->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(invitations, true);
}

std::shared_ptr<HouseItems> HouseListVC::houseAt(int index) {
  auto& rows = muArrayData();
  // A tag can outlive the list it was made for, since a reload may shorten the rows, so callers
  // have to check for null. An entry that is not a HouseItems gives null too.
  if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) return nullptr;
  return std::dynamic_pointer_cast<HouseItems>(rows[static_cast<std::size_t>(index)]);
}

void HouseListVC::btnOwnerClicked(ui::Button& sender) {
  if (auto house = houseAt(sender.tag())) house_actions::pushPerson(*this, house->creatorId());
}

void HouseListVC::btnParnerClicked(ui::Button& sender) {
  if (auto house = houseAt(sender.tag())) house_actions::pushPerson(*this, house->partnerId());
}

void HouseListVC::btnUpgradeClicked(ui::Button& sender) {
  auto house = houseAt(sender.tag());
  if (!house) return;
  std::weak_ptr<HouseListVC> weak = weakSelf<HouseListVC>();
  // The id is copied now because the panel answers later: by then a reload may have put another
  // house at this tag.
  const std::string houseID = house->houseId();
  ShowHouseGradeView::ShowGradeViewWithModel(houseID, [weak, houseID](std::int64_t kind) {
    if (auto screen = weak.lock()) screen->gradeHouse(kind, houseID);
  });
}

void HouseListVC::gradeHouse(std::int64_t kind, const std::string& houseID) {
  std::weak_ptr<HouseListVC> weak = weakSelf<HouseListVC>();
  // The list is fetched again from the server when the shared action runs this callback, so the
  // card shows the server's values and not a local guess.
  house_actions::gradeHouse(*this, kind, houseID, [weak] {
    if (auto screen = weak.lock()) screen->getHouseList();
  });
}

void HouseListVC::btnInvitateClicked(ui::Button& sender) {
  if (auto house = houseAt(sender.tag())) house_actions::invite(*this, sender, house->houseId());
}

// The sender is not needed: a purchase concerns no house of the list, only the kind picked in the
// popup.
void HouseListVC::btnBuyClicked(ui::Button&) {
  std::weak_ptr<HouseListVC> weak = weakSelf<HouseListVC>();
  ShowHouseView::ShowHouseViewWithModel(nullptr, [weak](const std::string& kind) {
    if (auto screen = weak.lock()) screen->buyHouseWithKind(kind);
  });
}

void HouseListVC::buyHouseWithKind(const std::string& kind) {
  HYActivityIndicator::startActivityAnimation(*view());
  std::weak_ptr<HouseListVC> weak = weakSelf<HouseListVC>();
  NetWorkConnect::manager()->postDataWith({{"kind", kind}}, kBuyHousePath, [weak](const foundation::Value& reply, const auto&) {
    auto screen = weak.lock();
    if (!screen) return;
    // Success reloads the list, which brings the new house and the next price; any other result
    // goes to CoinNotEnough with its code and the server's message.
    const auto result = replyResult(reply);
    if (result == kResultSuccess) {
      AppGeneral::showMessage("购买成功", 0.4);
      screen->headerRereshing();
    } else {
      CoinNotEnough::ShowLackCoinAlertWithVC(*screen, result, replyMessage(reply));
    }
  });
}

std::shared_ptr<ui::TableViewCell> HouseListVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<HouseHoldCell>(table.dequeueReusableCell(HouseHoldCell::kListIdentifier));
  // The reuse queue may have no cell, or one of another type, and the cast turns both into null;
  // then the row is loaded from the layout.
  if (!cell) cell = HouseHoldCell::load(HouseHoldCell::kListIndex);
  auto house = houseAt(path.section);
  // Without a house the cell goes back unfilled and with no actions set here.
  if (!cell || !house) return cell;
  cell->setHouseListModel(*house);
  const auto self = weakSelf<HouseListVC>();
  constexpr auto up = ui::ControlEvent::TouchUpInside;
  cell->btnUpgrade()->addTarget(self, &HouseListVC::btnUpgradeClicked, up);
  cell->btnInvent()->addTarget(self, &HouseListVC::btnInvitateClicked, up);
  cell->btnBuy()->addTarget(self, &HouseListVC::btnBuyClicked, up);
  cell->btnParner()->addTarget(self, &HouseListVC::btnParnerClicked, up);
  cell->btnOwner()->addTarget(self, &HouseListVC::btnOwnerClicked, up);
  // Each house is a section of one row, so the section, not the row, is the index the handlers
  // read back.
  cell->setBtnTag(path.section);
  return cell;
}

void HouseListVC::didSelectRow(ui::TableView& table, ui::IndexPath path) {
  auto house = houseAt(path.section);
  auto navigation = navigationController();
  // The placeholder's id "-1" is not above 0, so the new-house card opens no page, while an id
  // such as "25" does.
  if (house && navigation && foundation::longLongValue(foundation::Value(house->houseId())) > 0) {
    auto detail = foundation::make<HouseDetailVC>();
    detail->setHouseID(house->houseId());
    detail->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(detail, true);
  }
  // Runs whether or not a page was opened, so the card does not stay highlighted.
  table.deselectRow(path, true);
}
