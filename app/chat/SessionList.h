#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/chat/SessionViewCell.h"
#include "app/chat/store/QVSession.h"
#include "app/shell/views/DefaultView.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"

// What the conversation list screen and its embeddable view share: their rows, the way a row
// opens or deletes its conversation, the notification hint, the empty-list view and the
// start-up login. Main thread only.
namespace session_list {

inline constexpr const char* kEmptyText = "一条信息都没有…… 真的";
inline constexpr const char* kPushHint = "您未设置消息通知服务，为了让您及时接收到信息和电话，请打开消息通知服务！";
inline constexpr const char* kSettingsURLPrefix = "prefs:root=NOTIFICATIONS_ID&path=";
inline constexpr std::int32_t kGroupNoticeType = 100;

// Whether a summary's "[u]" marks show their middle piece in red.
enum class Markup { Shown, Ignored };

// A reused row, or a new one whose long press calls `onLongPress`.
std::shared_ptr<SessionViewCell> dequeueCell(ui::TableView& table,
                                             std::function<void(ui::GestureRecognizer&)> onLongPress);
// Head, name, summary, time, badge and marks of a conversation.
void fill(SessionViewCell& cell, const QVSession& session, Markup markup);
// "今天 HH:mm:ss", "昨天 HH:mm:ss", "MM-dd HH:mm:ss" this year, else "yyyy-MM-dd HH:mm:ss".
std::string dateText(std::int64_t milliseconds);

// A chosen row: its badge goes, then the group-notice row opens nothing, the customer-service
// row starts a desk consultation under a HUD on `hudHost`, any other opens its chat on
// `navigation`; the table reloads.
void select(ui::TableView& table, ui::IndexPath path, const std::shared_ptr<QVSession>& session, ui::View& hudHost,
            const std::shared_ptr<ui::NavigationController>& navigation);
// Deletes the conversation (for the group-notice row: every group notice) from the store.
void deleteFromStore(const QVSession& session);
// A swipe deletion of the row at `path`: the conversation leaves the store, `sessions` and the
// table at once. Nothing happens for a row past the list.
void commitDeletion(ui::TableView& table, ui::IndexPath path, std::vector<std::shared_ptr<QVSession>>& sessions);
// The long press's question: a sheet titled with the row's name, "删除" or "取消".
std::shared_ptr<ui::ActionSheet> askToDelete(SessionViewCell& cell, std::weak_ptr<ui::ActionSheetDelegate> delegate);
// The answer "删除": a HUD on `hudHost` while the store deletes on a background queue, then
// `done` with the session back on the main queue.
void deleteInBackground(ui::View& hudHost, std::shared_ptr<QVSession> session,
                        std::function<void(const std::shared_ptr<QVSession>&)> done);

// The system settings of the app's notifications.
void openNotificationSettings();
// The hint shown over the rows while the app's notifications are off; null while they are on.
// A tap on it opens the app's notification settings.
std::shared_ptr<ui::View> pushHintHeader();
// The empty-list view at its place, whose button selects the first tab.
std::shared_ptr<DefaultView> emptyListView();
// The communication login of a user already logged in to the app; its completion posts
// "KNOTIFICATION_onConnected" with the outcome.
void logIn();

}  // namespace session_list
