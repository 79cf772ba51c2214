/*
 * Runs a popup that loads friends page by page into a table and posts an invitation for the one
 * whose button is tapped. Pull-down and pull-up handlers set currentPage_ and share getFriendList;
 * the answer comes back to onFriendList with the ticket of its request, which decides whether the
 * rows are replaced, extended or left alone. arrayData_ is the single source for the rows, the
 * choice of footer and the invite buttons, whose tags are indexes into it. A successful invitation
 * is announced through notifications, so the screens concerned need no link to the popup.
 */
#include "app/house/ShowInvitateOtherView.h"

#include "app/house/HouseNotifications.h"
#include "app/house/HousePopup.h"
#include "app/house/InvitatePersonCell.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/models/HomeModel.h"
#include "app/shell/models/HomeUsers.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/screens/WebviewDetailsVC.h"
#include "platform/foundation/notification_center.h"
#include "platform/services/analytics.h"
#include "platform/ui/application.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/reusable_cell.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

// The event is logged only when the popup really opened. The controller is held weakly and is
// needed only by the help button.
std::shared_ptr<ShowInvitateOtherView> ShowInvitateOtherView::ShowInvitateViewWithModel(
    const std::string& houseID, const std::shared_ptr<ui::ViewController>& vc) {
  auto popup = house_popup::present<ShowInvitateOtherView>(kPanelTag);
  if (!popup) return nullptr;
  popup->weakVC_ = vc;
  popup->createBottomView(houseID);
  services::Analytics::shared().event("InviteOtherClicked");
  return popup;
}

void ShowInvitateOtherView::awakeFromNib() { house_popup::dim(*this); }

void ShowInvitateOtherView::createBottomView(const std::string& houseID) {
  houseID_ = houseID;
  const ui::Size screen = ui::Screen::main().bounds().size;
  const double W = screen.width;
  const double H = screen.height;
  const double a = W - 30;
  if (viewBottom_) viewBottom_->removeFromSuperview();
  // Starts below the screen with no height; the animation at the end lifts it to 50 from the top.
  viewBottom_ = house_popup::container(*this, {0, H, W, 0});
  const double P = house_popup::addTitle(*viewBottom_, "邀请好友");
  // The box ends at H - 90, exactly the container's final height: on a 667 high screen that is
  // 577, so the popup covers 50 to 627.
  auto panel = house_popup::addBox(*viewBottom_, {(W - a) / 2, P / 2, a, (H - 90) - P / 2}, ui::Color::hex("f1e3c0"));

  btnHelp_ = foundation::make<ui::Button>(ui::Rect{10, 10, 40, 40});
  btnHelp_->setImage(ui::Image::named("house_help"));
  btnHelp_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  btnHelp_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Top);
  btnHelp_->addTarget(weakSelf<ShowInvitateOtherView>(), &ShowInvitateOtherView::btnHelpClicked,
                      ui::ControlEvent::TouchUpInside);
  panel->addSubview(btnHelp_);

  awakeFromNib();

  const double tableTop = P / 2 + 10;
  tableView_ = foundation::make<ui::TableView>(ui::Rect{0, tableTop, a, panel->frame().height() - tableTop},
                                               ui::TableViewStyle::Plain);
  tableView_->setDataSource(weakSelf<ShowInvitateOtherView>());
  tableView_->setDelegate(weakSelf<ShowInvitateOtherView>());
  tableView_->setSeparatorColor(ui::Color::hex("fcbb00"));
  tableView_->setTableFooterView(foundation::make<ui::View>(ui::Rect{0, 0, a, 10}));
  tableView_->setBackgroundColor(ui::Color::clear());
  // The popup owns the table and the table keeps these handlers, so a strong reference would form
  // a cycle and keep the popup alive.
  std::weak_ptr<ShowInvitateOtherView> weak = weakSelf<ShowInvitateOtherView>();
  tableView_->refresh().addHeader([weak] {
    if (auto popup = weak.lock()) popup->headerRereshing();
  });
  tableView_->refresh().addFooter([weak] {
    if (auto popup = weak.lock()) popup->footerRereshing();
  });
  panel->addSubview(tableView_);

  // Must come after the table exists and before the first request: it creates defaltView_, which
  // setFooterView dereferences whenever the list is empty.
  setDefaltView();
  arrayData_.clear();
  headerRereshing();

  btnClose_ = house_popup::addCloseButton(*viewBottom_, *panel);
  btnClose_->addTarget(weakSelf<ShowInvitateOtherView>(), &ShowInvitateOtherView::tapClicked, ui::ControlEvent::TouchUpInside);

  auto bottom = viewBottom_;
  auto table = tableView_;
  // The block holds the container and the table themselves, so it does not depend on the popup's
  // members.
  ui::View::animate(kAnimationDuration, [bottom, table, W, H] {
    bottom->setFrame({0, 50, W, H - 90});
    table->reloadData();
  });
}

void ShowInvitateOtherView::headerRereshing() {
  currentPage_ = 1;
  getFriendList();
}

// The page number moves on with the request, not with its answer.
void ShowInvitateOtherView::footerRereshing() {
  currentPage_ += 1;
  getFriendList();
}

void ShowInvitateOtherView::getFriendList() {
  // The ticket travels with the request, so that an answer can be matched to it even after
  // currentPage_ has changed.
  const ListPages::Ticket ticket = pages_.request(currentPage_);
  std::weak_ptr<ShowInvitateOtherView> weak = weakSelf<ShowInvitateOtherView>();
  NetWorkConnect::manager()->postDataWith({{"page", currentPage_}}, kFriendListPath,
                                          [weak, ticket](const foundation::Value& reply, const auto&) {
                                            if (auto popup = weak.lock()) popup->onFriendList(ticket, reply);
                                          });
}

// Every answer counts, even a failed one (no users); only answers overtaken by a newer first
// page are dropped.
void ShowInvitateOtherView::onFriendList(const ListPages::Ticket& ticket, const foundation::Value& reply) {
  const auto model = HomeModel::modelObjectWithDictionary(reply);
  const ListPages::Landing landing = pages_.land(ticket, true);
  // Leaves before the refresh indicators are ended, so they stay for the newer request's answer to
  // finish.
  if (landing == ListPages::Landing::Stale) return;
  if (landing == ListPages::Landing::Replace) arrayData_.clear();
  // users() is called twice here, so it must return a reference to one container; iterators from
  // two copies would not form a range.
  arrayData_.insert(arrayData_.end(), model->users().begin(), model->users().end());
  tableView_->refresh().headerEndRefreshing();
  tableView_->refresh().footerEndRefreshing();
  // Depends on the new arrayData_, so it comes after the insert: the first friends replace the
  // empty notice, and an empty first page brings it back.
  setFooterView();
  tableView_->reloadData();
}

void ShowInvitateOtherView::setDefaltView() {
  const double W = ui::Screen::main().bounds().width();
  if (!defaltView_) defaltView_ = foundation::make<DefaultView>(ui::Rect{0, 60, W - 40, 300}, "person", kEmptyText, "");
  setFooterView();
}

// With rows the footer is a blank strip 50 high. Without rows it carries the default view, placed
// at 60 and 300 high, so the footer must be 360 high to hold it.
void ShowInvitateOtherView::setFooterView() {
  const double W = ui::Screen::main().bounds().width();
  if (!arrayData_.empty()) {
    tableView_->setTableFooterView(foundation::make<ui::View>(ui::Rect{0, 0, W, 50}));
    return;
  }
  auto footer = foundation::make<ui::View>(ui::Rect{0, 0, W - 40, defaltView_->frame().maxY()});
  footer->addSubview(defaltView_);
  tableView_->setTableFooterView(footer);
}

double ShowInvitateOtherView::heightForRow(ui::TableView&, ui::IndexPath) { return InvitatePersonCell::kRowHeight; }

std::shared_ptr<ui::TableViewCell> ShowInvitateOtherView::cellForRow(ui::TableView& table, ui::IndexPath path) {
  auto cell = ui::reusableOrLoadedCell<InvitatePersonCell>(table, InvitatePersonCell::kIdentifier,
                                                             InvitatePersonCell::kLayoutName);
  // A row outside the list gets the cell without a model, and a cell that could not be obtained is
  // returned as null.
  if (!cell || path.row < 0 || static_cast<std::size_t>(path.row) >= arrayData_.size()) return cell;
  cell->setModel(*arrayData_[static_cast<std::size_t>(path.row)]);
  // Cells are reused, so the tag is set again for each row; btnInvitateClicked relies on it to
  // find the friend.
  cell->btnInvitate()->setTag(path.row);
  cell->btnInvitate()->addTarget(weakSelf<ShowInvitateOtherView>(), &ShowInvitateOtherView::btnInvitateClicked,
                                 ui::ControlEvent::TouchUpInside);
  return cell;
}

// The answer is handled without the popup: closing it before the answer changes nothing.
void ShowInvitateOtherView::btnInvitateClicked(ui::Button& sender) {
  const int index = sender.tag();
  // The list may have been replaced since the cell was filled: after a reload from 20 friends to
  // 5, a tap with tag 12 is ignored.
  if (index < 0 || static_cast<std::size_t>(index) >= arrayData_.size()) return;
  const auto& user = arrayData_[static_cast<std::size_t>(index)];
  HYActivityIndicator::startActivityAnimation(*this);
  NetWorkConnect::manager()->postDataWith({{"user_id", user->userID()}, {"house_id", houseID_}}, kInvitationPath,
                                          [](const foundation::Value& reply, const auto&) {
                                            // Any other result ends here without a message or a
                                            // notification.
                                            if (replyResult(reply) != kResultSuccess) return;
                                            AppGeneral::showMessage(kInvitedText, 0.5);
                                            auto& center = foundation::NotificationCenter::defaultCenter();
                                            center.post(kNotificationRefreshHouseDetail);
                                            center.post(kNotificationRefreshHouseList);
                                          });
}

// Closes the popup first, in every case. The guide opens only if the controller still exists and
// sits in a navigation controller.
void ShowInvitateOtherView::btnHelpClicked() {
  hiddenShareView();
  auto vc = weakVC_.lock();
  auto navigation = vc ? vc->navigationController() : nullptr;
  if (!navigation) return;
  auto guide = foundation::make<WebviewDetailsVC>();
  guide->setIsHouseGuide(true);
  // Has to be set before the push, which is when the flag is read.
  guide->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(guide, true);
}

// The target frame is just below the screen, with the box's width of W - 30 and the container's
// full height, so the popup leaves the way it came.
void ShowInvitateOtherView::hiddenShareView() {
  const ui::Size screen = ui::Screen::main().bounds().size;
  house_popup::close(self<ui::View>(), viewBottom_, {15, screen.height, screen.width - 30, screen.height - 90});
}
