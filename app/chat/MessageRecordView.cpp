/*
 * Sets up the embedded conversation list and ties two things to its lifetime: the observation of
 * the notification switch and the login timer. Both callbacks hold the view weakly, since the view
 * owns them and a strong capture would keep it alive for good. The destructor stops the timer and
 * removes the view's notification observers.
 */
#include "app/chat/MessageRecordView.h"

#include <utility>

#include "app/shell/AppGeneral.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/notification_center.h"

MessageRecordView::MessageRecordView(ui::Rect frame, std::weak_ptr<BaseViewController> host)
    : ui::View(frame), weakVC_(std::move(host)) {}

void MessageRecordView::didInit() {
  ui::View::didInit();
  buildTable(bounds());
  autoLoginClient();
  prepareDisplay();
  setTableFooter(bounds().width());
  setDefaltView();
  setHeaderView();
  std::weak_ptr<MessageRecordView> weak = weakSelf<MessageRecordView>();
  pushSwitch_ = AppGeneral::sharedInstance()->observeIsClosePush([weak](bool closed, bool wasClosed) {
    auto list = weak.lock();
    // Storing the same value again leaves the header alone.
    if (list && closed != wasClosed) list->setHeaderView();
  });
}

MessageRecordView::~MessageRecordView() {
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  foundation::stopTimer(timer_);
}

std::shared_ptr<ui::NavigationController> MessageRecordView::listNavigation() {
  const auto host = weakVC_.lock();
  return host ? host->navigationController() : nullptr;
}

void MessageRecordView::reStartTimer() {
  // The running timer is stopped before its pointer is overwritten, so a second call never leaves
  // two ticking.
  closeTimer();
  std::weak_ptr<MessageRecordView> weak = weakSelf<MessageRecordView>();
  timer_ = foundation::Timer::scheduled(kLoginRepeat, true, [weak](foundation::Timer&) {
    if (auto list = weak.lock()) list->scrollTimer();
  });
}

void MessageRecordView::closeTimer() { foundation::stopTimer(timer_); }

void MessageRecordView::scrollTimer() {
  if (UserModel::logInState()) loginWithHaveUserLogined();
}
