#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/chat/store/QVSession.h"
#include "app/shell/BaseViewController.h"
#include "app/shell/DefaultView.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/table_view.h"

class SessionViewCell;

// "消息中心", the messages tab's root: one row per conversation of the chat store (the
// assistant's first, then newest first) with head, name, summary, time and unread badge. A row
// opens its chat (the group-notice row opens nothing; the customer-service row starts a desk
// consultation); swipe, long press and "一键清空" delete conversations from the store. The
// first list after start-up logs in to the communication service once; a header asks to switch
// notifications on while they are off. Rows are the store's cached sessions themselves.
// Main thread only.
class MessageVC : public BaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate,
                  public ui::ActionSheetDelegate {
  FOUNDATION_CLASS(MessageVC)

 public:
  static constexpr const char* kTitle = "消息中心";
  static constexpr const char* kEmptyText = "一条信息都没有…… 真的";
  static constexpr const char* kNoRecordsToast = "暂无聊天记录";
  static constexpr const char* kPushHint = "您未设置消息通知服务，为了让您及时接收到信息和电话，请打开消息通知服务！";
  static constexpr const char* kSettingsURLPrefix = "prefs:root=NOTIFICATIONS_ID&path=";
  static constexpr std::int32_t kGroupNoticeType = 100;

  ~MessageVC() override;
  void viewDidLoad() override;

  // Rebuilds the rows from the store, later on the main queue.
  void prepareDisplay();
  void autoLoginClient();
  void loginWithHaveUserLogined();
  void setHeaderView();
  void refreashPushState(bool allSwitchedOff);
  void tapClicked();
  void setDefaltView();
  void setFooterView();
  void setCustabSelect();
  // "今天 HH:mm:ss", "昨天 HH:mm:ss", "MM-dd HH:mm:ss" this year, else "yyyy-MM-dd HH:mm:ss".
  static std::string getDateDisplayString(std::int64_t milliseconds);
  void cellLongPress(ui::GestureRecognizer& press);
  void clickedButton(ui::ActionSheet& sheet, int buttonIndex) override;
  void clearAll();

  int numberOfRows(ui::TableView&, int) override { return static_cast<int>(sessionArray_.size()); }
  double heightForRow(ui::TableView&, ui::IndexPath) override;
  bool canEditRow(ui::TableView&, ui::IndexPath) override { return true; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  void didSelectRow(ui::TableView& table, ui::IndexPath path) override;
  void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style, ui::IndexPath path) override;

  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::vector<std::shared_ptr<QVSession>>& sessionArray() const { return sessionArray_; }
  const std::shared_ptr<DefaultView>& defaltView() const { return defaltView_; }
  const std::shared_ptr<ui::ActionSheet>& deleteSheet() const { return deleteSheet_; }

 private:
  void rebuildRows();
  void fillSummary(SessionViewCell& cell, const QVSession& session);
  static void deleteFromStore(const QVSession& session);
  void removeRow(const std::shared_ptr<QVSession>& session);

  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::shared_ptr<QVSession>> sessionArray_;
  std::shared_ptr<DefaultView> defaltView_;
  std::weak_ptr<SessionViewCell> memoryCell_;
  // The session of the pressed row, so that a rebuild while the sheet is open or the deletion
  // runs cannot point the deletion at another conversation.
  std::shared_ptr<QVSession> pressedSession_;
  std::shared_ptr<ui::ActionSheet> deleteSheet_;
};
