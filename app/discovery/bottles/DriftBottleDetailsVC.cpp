/*
 * Loads one bottle's conversation and shows it in one or two rows. The id must be set before the
 * view loads, as viewDidLoad sends the first request at once. Each answer replaces driftMD_ and
 * reloads the table; the row count, the heights and the cells are all derived from that model, and
 * until it exists there are no rows. Row 0 is the bottle and row 1 the reply, a split that
 * cellForRow, heightForRow and tapClicked must share.
 */
#include "app/discovery/bottles/DriftBottleDetailsVC.h"

#include <vector>

#include "app/discovery/bottles/SecertDetailCell.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/links/PersonScreen.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/reusable_cell.h"

void DriftBottleDetailsVC::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  setNavStaus(1, "漂流瓶", true);
  setTableViewWithtytle(ui::TableViewStyle::Plain, true);
  tableView()->refresh().removeFooter();
  tableView()->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
  tableView()->setSeparatorColor(ui::Color::hex("e5e5e5"));
  getDrift();
  foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshDriftBottleCount);
}

void DriftBottleDetailsVC::headerRereshing() {
  setCurrentPage(1);
  getDrift();
}

// An id that reads as the number 0 (or as no number) names no bottle: nothing is asked.
void DriftBottleDetailsVC::getDrift() {
  if (foundation::intValue(foundation::Value(driftID_)) == 0) return;
  std::weak_ptr<DriftBottleDetailsVC> weak = weakSelf<DriftBottleDetailsVC>();
  NetWorkConnect::manager()->postDataWith(foundation::Value{{"id", driftID_}}, kDriftBottleDetailPath,
                                          [weak](const foundation::Value& reply, const auto&) {
                                            auto screen = weak.lock();
                                            // The screen may have been closed while the request
                                            // was under way; the answer is then dropped.
                                            if (!screen) return;
                                            screen->driftMD_ = DriftDetailsMD::modelObjectWithDictionary(reply);
                                            screen->tableView()->reloadData();
                                            screen->tableView()->refresh().headerEndRefreshing();
                                          });
}

int DriftBottleDetailsVC::numberOfRows(ui::TableView&, int) {
  if (!driftMD_) return 0;
  // An empty reply text means that nobody has answered yet, so only the bottle's row is shown.
  return driftMD_->replyText().empty() ? 1 : 2;
}

std::shared_ptr<ui::TableViewCell> DriftBottleDetailsVC::cellForRow(ui::TableView& table, ui::IndexPath path) {
  auto cell = ui::reusableOrLoadedCell<SecertDetailCell>(table, SecertDetailCell::kIdentifier,
                                                         SecertDetailCell::kLayoutName);
  if (!cell || !driftMD_) return cell;
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  cell->setDriftDetails(*driftMD_, path.row == 0);
  cell->setWeakCtrl(weakSelf<BaseViewController>());
  auto& head = *cell->imgHead();
  // The row travels in the tag, which is how tapClicked learns whose head was touched.
  head.setTag(path.row);
  head.setUserInteractionEnabled(true);
  // A reused cell still has the recognizer from its last use. Left there, they would pile up and
  // one tap would open the page several times. The loop runs over a copy because removing changes
  // the head's own list.
  for (const auto& gesture : std::vector(head.gestureRecognizers())) head.removeGestureRecognizer(gesture.get());
  auto tap = foundation::make<ui::TapGestureRecognizer>();
  tap->addTarget(weakSelf<DriftBottleDetailsVC>(), &DriftBottleDetailsVC::tapClicked);
  head.addGestureRecognizer(tap);
  return cell;
}

double DriftBottleDetailsVC::heightForRow(ui::TableView&, ui::IndexPath path) {
  if (!driftMD_) return SecertDetailCell::kMinimumHeight;
  if (path.row == 0) {
    // Must be given the same content as the cell shows, or the row is cut off or too tall. The
    // reply is measured without a picture.
    return SecertDetailCell::cellHeightWithContent(driftMD_->bottleText(), driftMD_->bottleImage(), true);
  }
  return SecertDetailCell::cellHeightWithContent(driftMD_->replyText(), "", false);
}

void DriftBottleDetailsVC::tapClicked(ui::GestureRecognizer& tap) {
  if (!driftMD_ || !tap.view()) return;
  // Tag 0 is the bottle's row and so its thrower; the other row belongs to the catcher.
  PersonScreen::push(*this, tap.view()->tag() == 0 ? driftMD_->senderId() : driftMD_->catcherId());
}
