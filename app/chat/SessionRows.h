#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/links/ChatNotifications.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/chat/SessionList.h"
#include "app/shell/AppGeneral.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/color.h"

// The conversation rows as the list screen and its embeddable view both show them: the table's
// data source and delegate, the delete sheet's delegate, and the list's steps. `Self` says
// where HUDs and the empty-list view go (listHost()), which stack opens chats
// (listNavigation()) and whether summaries show their marks (kMarkup). Main thread only.
template <class Self>
class SessionRows : public ui::TableViewDataSource, public ui::TableViewDelegate, public ui::ActionSheetDelegate {
 public:
  // Rebuilds the rows from the store, later on the main queue.
  void prepareDisplay() {
    dispatch::Queue::main().async([weak = weakList()] {
      if (auto list = weak.lock()) list->rebuildRows();
    });
  }
  // The start-up login, once a process.
  void autoLoginClient() {
    auto global = DemoGlobalClass::sharedInstance();
    if (!global->isAutoLogin()) return;
    global->setIsAutoLogin(false);
    derived().loginWithHaveUserLogined();
  }
  void loginWithHaveUserLogined() { session_list::logIn(); }
  void setHeaderView() { tableView_->setTableHeaderView(session_list::pushHintHeader()); }
  void tapClicked() { session_list::openNotificationSettings(); }
  void setDefaltView() {
    if (!defaltView_) {
      defaltView_ = session_list::emptyListView();
      derived().listHost().addSubview(defaltView_);
    }
    setFooterView();
  }
  // The empty-list view shows exactly while there are no rows.
  void setFooterView() {
    if (defaltView_) defaltView_->setHidden(!sessionArray_.empty());
  }
  void setCustabSelect() { AppGeneral::sharedInstance()->setCusTabbarSelectIndex(0); }

  void cellLongPress(ui::GestureRecognizer& press) {
    if (press.state() != ui::GestureState::Began) return;
    const auto at = tableView_->indexPathForRowAt(press.locationIn(tableView_.get()));
    if (!at || !holds(*at)) return;
    auto cell = std::dynamic_pointer_cast<SessionViewCell>(tableView_->cellForRow(*at));
    if (!cell) return;
    memoryCell_ = cell;
    pressedSession_ = sessionArray_[static_cast<std::size_t>(at->row)];
    deleteSheet_ = session_list::askToDelete(*cell, derived().template weakSelf<Self>());
  }
  void clickedButton(ui::ActionSheet& sheet, int buttonIndex) override {
    if (buttonIndex != sheet.destructiveButtonIndex() || !pressedSession_) return;
    session_list::deleteInBackground(derived().listHost(), std::exchange(pressedSession_, nullptr),
                                     [weak = weakList()](const std::shared_ptr<QVSession>& session) {
                                       auto list = weak.lock();
                                       if (!list) return;
                                       std::erase(list->sessionArray_, session);
                                       list->memoryCell_.reset();
                                       list->setFooterView();
                                       list->tableView_->reloadData();
                                     });
  }

  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(sessionArray_.size()); }
  double heightForRow(ui::TableView&, ui::IndexPath) override { return SessionViewCell::kHeight; }
  bool canEditRow(ui::TableView&, ui::IndexPath) override { return true; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override {
    table.setSeparatorStyle(ui::TableViewSeparatorStyle::SingleLine);
    auto cell = session_list::dequeueCell(table, [weak = weakList()](ui::GestureRecognizer& press) {
      if (auto list = weak.lock()) list->cellLongPress(press);
    });
    if (holds(path)) session_list::fill(*cell, *sessionArray_[static_cast<std::size_t>(path.row)], Self::kMarkup);
    return cell;
  }
  void didSelectRow(ui::TableView& table, ui::IndexPath path) override {
    if (!holds(path)) return;
    session_list::select(table, path, sessionArray_[static_cast<std::size_t>(path.row)], derived().listHost(),
                         derived().listNavigation());
  }
  void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle, ui::IndexPath path) override {
    session_list::commitDeletion(table, path, sessionArray_);
    setFooterView();
  }

  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::vector<std::shared_ptr<QVSession>>& sessionArray() const { return sessionArray_; }
  const std::shared_ptr<DefaultView>& defaltView() const { return defaltView_; }
  const std::shared_ptr<ui::ActionSheet>& deleteSheet() const { return deleteSheet_; }

 protected:
  // The table over `frame` of the host, and the notifications that rebuild it.
  void buildTable(ui::Rect frame) {
    tableView_ = foundation::make<ui::TableView>(frame, ui::TableViewStyle::Plain);
    tableView_->setBackgroundColor(ui::Color::clear());
    tableView_->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    tableView_->setDelegate(derived().template weakSelf<Self>());
    tableView_->setDataSource(derived().template weakSelf<Self>());
    derived().listHost().addSubview(tableView_);
    sessionArray_.clear();
    auto& center = foundation::NotificationCenter::defaultCenter();
    for (const char* name :
         {kNotificationMessageChanged, kNotificationReceivedGroupNotice, kNotificationMainViewDidAppear}) {
      center.addObserver(&derived(), name, [weak = weakList()](const foundation::Notification&) {
        if (auto list = weak.lock()) list->prepareDisplay();
      });
    }
    center.addObserver(&derived(), kNotificationReloadSessionGroup, [weak = weakList()](const foundation::Notification&) {
      if (auto list = weak.lock()) list->tableView_->reloadData();
    });
  }
  // The empty footer that keeps separators off below the last row.
  void setTableFooter(double width) {
    tableView_->setTableFooterView(foundation::make<ui::View>(ui::Rect{0, 0, width, 5}));
  }
  void rebuildRows() {
    sessionArray_ = DeviceDBHelper::sharedInstance()->getMyCustomSession();
    setFooterView();
    tableView_->reloadData();
  }

  std::shared_ptr<ui::TableView> tableView_;
  // The store's cached sessions themselves, in display order.
  std::vector<std::shared_ptr<QVSession>> sessionArray_;
  std::shared_ptr<DefaultView> defaltView_;
  // The cell whose delete sheet is open.
  std::weak_ptr<SessionViewCell> memoryCell_;
  // The session of the pressed row, so that a rebuild while the sheet is open or the deletion
  // runs cannot point the deletion at another conversation.
  std::shared_ptr<QVSession> pressedSession_;
  std::shared_ptr<ui::ActionSheet> deleteSheet_;

 private:
  Self& derived() { return static_cast<Self&>(*this); }
  std::weak_ptr<SessionRows> weakList() {
    std::shared_ptr<SessionRows> list = derived().template self<Self>();
    return list;
  }
  bool holds(ui::IndexPath path) const {
    return path.row >= 0 && static_cast<std::size_t>(path.row) < sessionArray_.size();
  }
};
