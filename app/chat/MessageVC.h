#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/chat/SessionList.h"
#include "app/chat/SessionRows.h"
#include "app/shell/screens/BaseViewController.h"

// "消息中心", the messages tab's root: one row per conversation of the chat store (the
// assistant's first, then newest first) with head, name, summary, time and unread badge. A row
// opens its chat (the group-notice row opens nothing; the customer-service row starts a desk
// consultation); swipe, long press and "一键清空" delete conversations from the store. The
// first list after start-up logs in to the communication service once; a header asks to switch
// notifications on while they are off. Rows are the store's cached sessions themselves.
// Main thread only.
class MessageVC : public BaseViewController, public SessionRows<MessageVC> {
  FOUNDATION_CLASS(MessageVC)

 public:
  static constexpr const char* kTitle = "消息中心";
  static constexpr const char* kEmptyText = session_list::kEmptyText;
  static constexpr const char* kNoRecordsToast = "暂无聊天记录";
  static constexpr const char* kPushHint = session_list::kPushHint;
  static constexpr const char* kSettingsURLPrefix = session_list::kSettingsURLPrefix;
  static constexpr std::int32_t kGroupNoticeType = session_list::kGroupNoticeType;
  static constexpr session_list::Markup kMarkup = session_list::Markup::Shown;

  ~MessageVC() override;
  void viewDidLoad() override;

  void refreashPushState(bool allSwitchedOff);
  // "今天 HH:mm:ss", "昨天 HH:mm:ss", "MM-dd HH:mm:ss" this year, else "yyyy-MM-dd HH:mm:ss".
  static std::string getDateDisplayString(std::int64_t milliseconds) { return session_list::dateText(milliseconds); }
  void clearAll();

  // Where the list puts its HUDs and empty view, and pushes chats.
  ui::View& listHost() { return *view(); }
  std::shared_ptr<ui::NavigationController> listNavigation() { return navigationController(); }
};
