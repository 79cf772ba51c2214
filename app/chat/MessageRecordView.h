#pragma once

#include <memory>

#include "app/chat/SessionList.h"
#include "app/chat/SessionRows.h"
#include "app/shell/screens/BaseViewController.h"
#include "platform/base/timer.h"
#include "platform/foundation/observation.h"
#include "platform/ui/view.h"

// The conversation list as a view to embed in another screen: the rows of MessageVC (shown
// plainly, without the red "[u]" marks) over its own bounds, opening chats on the hosting
// screen's navigation stack. It follows the app's notification switch itself and has a
// 10-second timer that repeats the start-up login while the user is logged in, which nothing
// starts. No screen of the app embeds it. Main thread only.
class MessageRecordView : public ui::View, public SessionRows<MessageRecordView> {
  FOUNDATION_CLASS(MessageRecordView)

 public:
  static constexpr double kLoginRepeat = 10;
  static constexpr session_list::Markup kMarkup = session_list::Markup::Ignored;

  // initWithFrame:withBaseVC: `host` is kept weakly.
  MessageRecordView(ui::Rect frame, std::weak_ptr<BaseViewController> host);
  void didInit() override;
  ~MessageRecordView() override;

  // (Re)starts the login timer; closeTimer stops it.
  void reStartTimer();
  void closeTimer();
  // A tick: the login again while the user is logged in.
  void scrollTimer();

  std::shared_ptr<BaseViewController> weakVC() const { return weakVC_.lock(); }
  const std::shared_ptr<foundation::Timer>& timer() const { return timer_; }

  // Where the list puts its HUDs and empty view, and pushes chats.
  ui::View& listHost() { return *this; }
  std::shared_ptr<ui::NavigationController> listNavigation();

 private:
  std::weak_ptr<BaseViewController> weakVC_;
  std::shared_ptr<foundation::Timer> timer_;
  foundation::Observation pushSwitch_;  // ends with the view
};
