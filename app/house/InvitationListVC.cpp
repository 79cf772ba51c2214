/*
 * Lists the received invitations, one table section for each, and sends the user's answer to the
 * server. Each list reply replaces muArrayData, then the footer is chosen and the table reloaded.
 * The section index travels in the tags of the card's buttons, and a tap finds its item again
 * through invitationAt. After a successful answer the list is fetched anew instead of being edited
 * here.
 */
#include "app/house/InvitationListVC.h"

#include "app/house/HouseHoldCell.h"
#include "app/house/HouseInviteItems.h"
#include "app/house/HouseInviteMD.h"
#include "app/house/HouseNotifications.h"
#include "app/house/HouseScreenActions.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

InvitationListVC::~InvitationListVC() {
  // Covers a screen destroyed without having gone through viewWillDisappear. After restoreBar the
  // pointer is already null and nothing is left to remove.
  if (viewNav()) viewNav()->removeFromSuperview();
  setViewNav(nullptr);
}

void InvitationListVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  house_actions::setUpTable(*this, "邀请函");
  // Has to come before setFooterView, which reads the frame of the empty view while the list has
  // no rows.
  setDefaltView();
  setFooterView();
  headerRereshing();
}

void InvitationListVC::viewWillAppear(bool animated) {
  BaseTableViewController::viewWillAppear(animated);
  // Done on each appearance and not once at load, because viewWillDisappear puts the normal bar
  // back, for instance when a person page is pushed.
  house_actions::showClearBar(*this);
  setNavView();
}

void InvitationListVC::viewWillDisappear(bool animated) {
  BaseTableViewController::viewWillDisappear(animated);
  house_actions::restoreBar(*this);
}

void InvitationListVC::headerRereshing() {
  getInvitationList();
  // Closes the pull-down header at once without waiting for the reply; the loading indicator
  // started by getInvitationList stands for the wait.
  tableView()->refresh().headerEndRefreshing();
}

// Whatever the answer, its items (none when it has none) become the list.
void InvitationListVC::getInvitationList() {
  HYActivityIndicator::startActivityAnimation(*view());
  // The request must not keep the screen alive: a list that arrives after the user has left finds
  // no screen and is dropped.
  std::weak_ptr<InvitationListVC> weak = weakSelf<InvitationListVC>();
  NetWorkConnect::manager()->postDataWith(foundation::Value::object(), kListPath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            auto screen = weak.lock();
                                            if (!screen) return;
                                            const auto list = HouseInviteMD::modelObjectWithDictionary(reply);
                                            auto& rows = screen->muArrayData();
                                            rows.assign(list->items().begin(), list->items().end());
                                            // Runs after the rows are replaced, because the choice
                                            // of footer depends on whether the list is empty.
                                            screen->setFooterView();
                                            screen->tableView()->reloadData();
                                          });
}

void InvitationListVC::setDefaltView() {
  const double W = ui::Screen::main().bounds().width();
  defaltView_ = foundation::make<DefaultView>(ui::Rect{0, 104, W, 300}, "no_invitation", kEmptyText, "");
  defaltView_->labelMessage()->setTextColor(ui::Color::white());
}

void InvitationListVC::setFooterView() {
  const double W = ui::Screen::main().bounds().width();
  if (!muArrayData().empty()) {
    // With cards in the list the footer is just 50 points of blank space below the last one.
    tableView()->setTableFooterView(foundation::make<ui::View>(ui::Rect{0, 0, W, 50}));
    return;
  }
  // The footer reaches to the bottom of the empty view, 104 + 300 = 404 points, so the picture and
  // text lie fully inside it. The same empty view is used again for each new footer.
  auto footer = foundation::make<ui::View>(ui::Rect{0, 0, W, defaltView_->frame().maxY()});
  footer->addSubview(defaltView_);
  tableView()->setTableFooterView(footer);
}

std::shared_ptr<HouseInviteItems> InvitationListVC::invitationAt(int index) {
  auto& rows = muArrayData();
  // A button's tag may be older than the list: with two invitations left, index 2 gives null and
  // the tap does nothing. Null also comes back for a row that is not a HouseInviteItems.
  if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) return nullptr;
  return std::dynamic_pointer_cast<HouseInviteItems>(rows[static_cast<std::size_t>(index)]);
}

std::shared_ptr<ui::TableViewCell> InvitationListVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<HouseHoldCell>(table.dequeueReusableCell(HouseHoldCell::kInviteIdentifier));
  if (!cell) cell = HouseHoldCell::load(HouseHoldCell::kInviteIndex);
  // The section is the index into the list, since each section holds a single row.
  auto invitation = invitationAt(path.section);
  if (!cell || !invitation) return cell;
  cell->setInviteModel(*invitation);
  const auto self = weakSelf<InvitationListVC>();
  constexpr auto up = ui::ControlEvent::TouchUpInside;
  cell->btnInvent()->addTarget(self, &InvitationListVC::btnAccessClicked, up);
  cell->btnReject()->addTarget(self, &InvitationListVC::btnRejectClicked, up);
  cell->btnOwner()->addTarget(self, &InvitationListVC::btnOwnerClicked, up);
  // Set again each time a cell is filled, because a reused cell still carries the section it
  // showed before.
  for (const auto& button : {cell->btnInvent(), cell->btnReject(), cell->btnOwner()}) button->setTag(path.section);
  return cell;
}

void InvitationListVC::btnAccessClicked(ui::Button& sender) {
  if (auto invitation = invitationAt(sender.tag())) replyInvitation(invitation, kAccept);
}

void InvitationListVC::btnRejectClicked(ui::Button& sender) {
  if (auto invitation = invitationAt(sender.tag())) replyInvitation(invitation, kReject);
}

void InvitationListVC::btnOwnerClicked(ui::Button& sender) {
  if (auto invitation = invitationAt(sender.tag())) house_actions::pushPerson(*this, invitation->userId());
}

// The answer holds the screen and the invitation: a reply the server took is shown and told
// to the house list even when the user has left the screen meanwhile.
void InvitationListVC::replyInvitation(const std::shared_ptr<HouseInviteItems>& invitation, std::int64_t status) {
  HYActivityIndicator::startActivityAnimation(*view());
  // A strong pointer, unlike in getInvitationList, so the screen lives until the reply has been
  // handled.
  auto screen = weakSelf<InvitationListVC>().lock();
  NetWorkConnect::manager()->postDataWith(
      {{"id", invitation->itemsIdentifier()}, {"status", status}}, kReplyPath,
      [screen, invitation, status](const foundation::Value& reply, const auto&) {
        // On a refusal the list stays as it is, so the card remains and can be answered again.
        if (replyResult(reply) != kResultSuccess) return;
        const char* text = status == kAccept ? kAcceptedText : kRejectedText;
        // The inviter's nickname takes the place of "%@" in the chosen text.
        AppGeneral::showMessage(foundation::format(text, invitation->nickName()), 0.5);
        if (screen) screen->getInvitationList();
        foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshHouseList);
      });
}
