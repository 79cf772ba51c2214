/*
 * Runs the messages screen: it builds the list on load, follows changes of the notification switch
 * and empties the whole list on request. The switch arrives as a posted notification, whose
 * observer holds the screen weakly and is removed in the destructor.
 */
#include "app/chat/MessageVC.h"

#include "app/shell/AppGeneral.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/screen.h"

namespace {

constexpr const char* kPushStateNotification = "UPDATE_PUSH_STATE";

}  // namespace

MessageVC::~MessageVC() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

void MessageVC::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavStaus(1, kTitle, false);
  buildTable(view()->bounds());
  autoLoginClient();
  prepareDisplay();
  setTableFooter(ui::Screen::main().bounds().width());
  setDefaltView();
  setHeaderView();
  std::weak_ptr<MessageVC> weak = weakSelf<MessageVC>();
  foundation::NotificationCenter::defaultCenter().addObserver(
      this, kPushStateNotification, [weak](const foundation::Notification& notification) {
        if (auto screen = weak.lock()) screen->refreashPushState(foundation::boolValue(notification.object));
      });
  addImageItemWithTitle("一键清空", "", &MessageVC::clearAll, false);
  AppGeneral::addNotice();
}

void MessageVC::refreashPushState(bool allSwitchedOff) {
  // The flag is stored first because the hint header is built or left out according to it.
  AppGeneral::sharedInstance()->setIsClosePush(allSwitchedOff);
  setHeaderView();
}

void MessageVC::clearAll() {
  if (sessionArray_.empty()) {
    AppGeneral::showMessage(kNoRecordsToast, 0.4);
    return;
  }
  // Runs synchronously on the calling thread; the store is emptied before the rows go, and the
  // footer and table are refreshed from the empty list.
  for (const auto& session : sessionArray_) session_list::deleteFromStore(*session);
  sessionArray_.clear();
  setFooterView();
  tableView_->reloadData();
}
