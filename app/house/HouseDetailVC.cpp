/*
 * Loads one house from the server and shows it as a single card row above a footer of
 * furniture-category tiles. Each load runs from getHouseDetail() to onHouseDetail(), which stores
 * a good answer in houseDetail_, rebuilds the footer and reloads the table; the row and the button
 * handlers then read that member. The house id must be set before the view loads, because
 * viewDidLoad() already sends the first request. Request callbacks hold the screen weakly, so a
 * detail answer that arrives after it is gone is dropped.
 */
#include "app/house/HouseDetailVC.h"

#include "app/house/HouseHoldCell.h"
#include "app/house/HouseNotifications.h"
#include "app/house/HouseScreenActions.h"
#include "app/house/HouseTiles.h"
#include "app/house/MyHouseItemVC.h"
#include "app/house/ShowHouseGradeView.h"
#include "app/shell/links/AccountLink.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/models/FurnitureCategory.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/links/NamedScreens.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

HouseDetailVC::~HouseDetailVC() {
  // The observer was registered under this pointer, so the registration has to end before the
  // object does.
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  if (viewNav()) viewNav()->removeFromSuperview();
  setViewNav(nullptr);
}

void HouseDetailVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  house_actions::setUpTable(*this, HouseDetailMD::kDefaultHouseName);
  setNavHead();
  headerRereshing();
  // A strong pointer in the observer would keep the screen alive while it is registered, and the
  // destructor that removes it would never run.
  std::weak_ptr<HouseDetailVC> weak = weakSelf<HouseDetailVC>();
  foundation::NotificationCenter::defaultCenter().addObserver(this, kNotificationRefreshHouseDetail,
                                                              [weak](const foundation::Notification&) {
                                                                if (auto screen = weak.lock()) screen->headerRereshing();
                                                              });
}

void HouseDetailVC::viewWillAppear(bool animated) {
  BaseTableViewController::viewWillAppear(animated);
  // Done on each appearance and not once at load, because viewWillDisappear() restores the bar
  // each time.
  house_actions::showClearBar(*this);
  setNavView();
}

void HouseDetailVC::viewWillDisappear(bool animated) {
  BaseTableViewController::viewWillDisappear(animated);
  house_actions::restoreBar(*this);
}

void HouseDetailVC::setNavHead() {
  auto title = foundation::make<ui::ImageView>();
  title->setImage(ui::Image::named("lovehouse.png"));
  // A missing picture gives an empty size, and so a title view without extent.
  const ui::Size size = title->image() ? title->image()->size() : ui::Size{};
  title->setFrame({0, 0, size.width, size.height});
  navigationItem().setTitleView(title);
}

void HouseDetailVC::headerRereshing() {
  getHouseDetail();
  // The pull animation ends once the request has been started, without waiting for its callback.
  tableView()->refresh().headerEndRefreshing();
}

void HouseDetailVC::getHouseDetail() {
  HYActivityIndicator::startActivityAnimation(*view());
  std::weak_ptr<HouseDetailVC> weak = weakSelf<HouseDetailVC>();
  NetWorkConnect::manager()->postDataWith({{"house_id", houseID_}}, kDetailPath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            if (auto screen = weak.lock()) screen->onHouseDetail(reply);
                                          });
}

// A failed answer keeps the house shown: emptying the card of a house the user was looking at
// would only hide it until the next good answer. Before any house was shown it gives the empty
// card (an id that names no house).
void HouseDetailVC::onHouseDetail(const foundation::Value& reply) {
  auto detail = HouseDetailMD::modelObjectWithDictionary(reply);
  if (resultCode(detail->result()) == kResultSuccess) {
    // Sets the id this screen was opened with, since btnInvitateClicked() takes it from the model.
    detail->setHouseID(houseID_);
    houseDetail_ = detail;
    setTableViewHead(houseDetail_->categoryList());
  } else if (!houseDetail_) {
    houseDetail_ = detail;
  }
  const auto user = UserModel::sharedInstance();
  // houseDetail_ is set on both paths above, so it is read without a check. The empty test
  // matters: a missing creator and a user without an id would otherwise compare as equal and bring
  // up the settings button.
  const bool creator = user && !houseDetail_->creatorId().empty() && houseDetail_->creatorId() == user->userID();
  if (creator) {
    addItemWithTitle("", "house_setting", &HouseDetailVC::btnRightClicked, false);
  } else {
    // The screen reloads in place, so a button from an earlier answer may still be there.
    navigationItem().setRightBarButtonItem(nullptr);
  }
  // The first answer turns numberOfSections() from 0 to 1, and the table has to ask again to show
  // the card.
  tableView()->reloadData();
}

void HouseDetailVC::setTableViewHead(const std::vector<std::shared_ptr<FurnitureCategory>>& categories) {
  const double W = ui::Screen::main().bounds().width();
  auto footer = foundation::make<ui::View>(ui::Rect{0, 0, W, 80});
  viewElectrical_ = foundation::make<ui::View>(ui::Rect{10, 10, W - 20, 80});
  viewElectrical_->setBackgroundColor(ui::Color::hex("f1e3c0"));
  // The 30 is the margin of 15 on both sides and the 40 the two gaps of 20. On a 375 wide screen
  // the panel is 355 wide and t is 95, so the tiles start at x 15, 130 and 245, and the last ends
  // at 340, 15 before the edge.
  const double t = (viewElectrical_->frame().width() - 30 - 40) / 3;
  const double g = t + 10;
  // Used as it stands when there are no categories: the panel then keeps the height of one tile
  // plus 20.
  double bottom = g;
  for (std::size_t i = 0; i < categories.size(); ++i) {
    // A null entry leaves a gap in the grid, because position and tag both come from the index.
    // Closing the gap would break the way btnItemClicked() gets from tag to category.
    if (!categories[i]) continue;
    const int index = static_cast<int>(i);
    const ui::Rect frame{(t + 20) * (index % 3) + 15, (g + 15) * (index / 3) + 20, t, g};
    auto tile = messageView(frame, kTileTagBase + index, *categories[i]);
    viewElectrical_->addSubview(tile);
    // Later tiles never lie higher, so the last one gives the lower edge. With the numbers above,
    // index 4 is placed in row 1 at y 140 with a height of 105.
    bottom = tile->frame().maxY();
  }
  viewElectrical_->layer().setBorderColor(ui::Color::white());
  viewElectrical_->layer().setBorderWidth(4);
  viewElectrical_->layer().setCornerRadius(8.8);
  const ui::Rect panel = viewElectrical_->frame();
  viewElectrical_->setFrame({panel.minX(), panel.minY(), panel.width(), bottom + 20});
  // The 40 is the panel's offset of 10, the 20 inside it under the tiles, and 10 below it.
  footer->setFrame({0, 0, W, bottom + 40});
  footer->addSubview(viewElectrical_);
  tableView()->setTableFooterView(footer);
}

std::shared_ptr<ui::View> HouseDetailVC::messageView(ui::Rect frame, int tag, const FurnitureCategory& category) {
  // btnItemClicked() reads the tag from its sender, so the picture button has to carry the tag
  // passed here.
  auto tile = house_tiles::categoryTile(frame, tag, category.categoryName());
  ui::WebImage::setImage(*tile.picture, category.imagePath(), ui::Image::named("lovestar"));
  tile.picture->addTarget(weakSelf<HouseDetailVC>(), &HouseDetailVC::btnItemClicked, ui::ControlEvent::TouchUpInside);
  return tile.view;
}

void HouseDetailVC::btnItemClicked(ui::Button& sender) {
  if (!houseDetail_) return;
  const auto& categories = houseDetail_->categoryList();
  const int index = sender.tag() - kTileTagBase;
  // The negative case is tested before the cast, which would turn it into a huge index. Tag 203
  // gives index 3, the fourth category.
  if (index < 0 || static_cast<std::size_t>(index) >= categories.size()) return;
  const auto& category = categories[static_cast<std::size_t>(index)];
  auto navigation = navigationController();
  if (!category || !navigation) return;
  // The category is shared with houseDetail_, so this writes into the stored answer as well as
  // into what the next screen receives.
  category->setHouseID(houseID_);
  auto furniture = foundation::make<MyHouseItemVC>();
  furniture->setFurniTure(category);
  furniture->setTitleStr(houseDetail_->houseName());
  furniture->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(furniture, true);
}

void HouseDetailVC::btnRightClicked() {
  auto navigation = navigationController();
  // The rename form opens only for an id whose number value is above 0.
  if (!houseDetail_ || !navigation || foundation::longLongValue(foundation::Value(houseID_)) <= 0) return;
  shell::pushHidingTabBar(*this, AccountLink::current()->houseNameForm(houseDetail_));
}

void HouseDetailVC::btnOwnerClicked(ui::Button&) {
  if (houseDetail_ && !houseDetail_->creatorId().empty()) house_actions::pushPerson(*this, houseDetail_->creatorId());
}

void HouseDetailVC::btnParnerClicked(ui::Button&) {
  // A house without a partner id has nobody to open, so the tap does nothing.
  if (houseDetail_ && !houseDetail_->partnerId().empty()) house_actions::pushPerson(*this, houseDetail_->partnerId());
}

void HouseDetailVC::btnInvitateClicked(ui::Button& sender) {
  if (houseDetail_ && !houseDetail_->houseID().empty()) house_actions::invite(*this, sender, houseDetail_->houseID());
}

void HouseDetailVC::btnUpgradeClicked(ui::Button&) {
  std::weak_ptr<HouseDetailVC> weak = weakSelf<HouseDetailVC>();
  // Copied so that the choice applies to the house the grade view was opened for, even if houseID_
  // is set again meanwhile.
  const std::string houseID = houseID_;
  ShowHouseGradeView::ShowGradeViewWithModel(houseID, [weak, houseID](std::int64_t kind) {
    if (auto screen = weak.lock()) screen->gradeHouse(kind, houseID);
  });
}

void HouseDetailVC::gradeHouse(std::int64_t kind, const std::string& houseID) {
  std::weak_ptr<HouseDetailVC> weak = weakSelf<HouseDetailVC>();
  house_actions::gradeHouse(*this, kind, houseID, [weak] {
    if (auto screen = weak.lock()) screen->getHouseDetail();
    // Posted outside the check above, so the house list is told even when this screen is already
    // gone.
    foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshHouseList);
  });
}

std::shared_ptr<ui::TableViewCell> HouseDetailVC::cellForRow(ui::TableView& table, ui::IndexPath) {
  auto cell = std::dynamic_pointer_cast<HouseHoldCell>(table.dequeueReusableCell(HouseHoldCell::kDetailIdentifier));
  if (!cell) cell = HouseHoldCell::load(HouseHoldCell::kDetailIndex);
  // Before the first answer there is nothing to fill the row with, so it goes back as loaded.
  if (!cell || !houseDetail_) return cell;
  cell->setModel(*houseDetail_);
  const auto self = weakSelf<HouseDetailVC>();
  constexpr auto up = ui::ControlEvent::TouchUpInside;
  cell->btnUpgrade()->addTarget(self, &HouseDetailVC::btnUpgradeClicked, up);
  cell->btnInvent()->addTarget(self, &HouseDetailVC::btnInvitateClicked, up);
  cell->btnParner()->addTarget(self, &HouseDetailVC::btnParnerClicked, up);
  cell->btnOwner()->addTarget(self, &HouseDetailVC::btnOwnerClicked, up);
  cell->addLayer();
  return cell;
}
