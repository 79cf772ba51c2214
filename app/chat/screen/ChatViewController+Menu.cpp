// The chat menu of the navigation bar's more button: the peer's page, the report, the
// blacklist and clearing the history.

#include "app/chat/screen/ChatViewController.h"
#include "app/shell/links/AccountLink.h"
#include "app/shell/links/NamedScreens.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/links/ReportScreen.h"
#include "platform/foundation/notification_center.h"

// Answers two action sheets, told apart by tag: one without kMenuSheetTag picks the source of a
// read-once picture, the other is the chat menu, whose entries are matched by title. Reporting and
// blacklisting first pass the login check and go on only if it reports a logged-in user and the
// screen still exists. Clearing needs a second confirmation, which the alert handler answers.
void ChatViewController::clickedButton(ui::ActionSheet& sheet, int buttonIndex) {
  if (buttonIndex == sheet.cancelButtonIndex()) return;
  const std::string choice = sheet.buttonTitle(buttonIndex);
  if (sheet.tag() != kMenuSheetTag) {
    // The read-once source sheet.
    isReadDeleteMessage_ = true;
    // The flag is set before the picker opens and the types are narrowed to images, so a read-once
    // message cannot be a movie.
    popTypeOfImagePicker(choice == "拍照" ? ui::ImagePickerSourceType::Camera : ui::ImagePickerSourceType::PhotoLibrary,
                         {ui::kMediaTypeImage});
    return;
  }
  std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
  if (choice == "举报") {
    AccountLink::current()->logInStateCheck(*this, [weak](bool loggedIn) {
      if (auto screen = weak.lock(); screen && loggedIn) screen->toFeedBack();
    });
  } else if (choice.find("黑名单") != std::string::npos) {
    // Both blacklist titles contain "黑名单"; the exact title for adding sends "1", the other one
    // "2".
    const std::string kind = choice == "加入黑名单" ? "1" : "2";
    AccountLink::current()->logInStateCheck(*this, [weak, kind](bool loggedIn) {
      if (auto screen = weak.lock(); screen && loggedIn) screen->addBlack(kind);
    });
  } else if (choice == "清空聊天记录") {
    if (messageArray_.empty()) {
      AppGeneral::showMessage("没有内容可以清除", 0.4);
      return;
    }
    // The alert is made once and kept, because the alert handler recognises it by its address and
    // not by a tag. The visibility test stops a second show while it is up.
    if (!alettClear_)
      alettClear_ = foundation::make<ui::AlertView>("", "聊天记录清空后无法恢复，确定要进行此操作吗？",
                                                    weakSelf<ChatViewController>(), "算啦",
                                                    std::vector<std::string>{"确定"});
    if (!alettClear_->isVisible()) alettClear_->show();
  } else if (choice == "查看用户详情") {
    toPersonDetails(sessionId_);
  }
}

void ChatViewController::toFeedBack() {
  shell::pushHidingTabBar(*this, ReportScreen::make(personModel_->userId()));
}

void ChatViewController::addBlack(const std::string& kind) {
  HYActivityIndicator::startActivityAnimation(*view());
  std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
  NetWorkConnect::manager()->postDataWith(
      {{"kind", kind}, {"user_id", personModel_->userId()}}, kBlackUserPath,
      [weak, kind](const foundation::Value& reply, const std::optional<net::Error>& error) {
        if (error) HYActivityIndicator::stopActivityAnimation();
        auto screen = weak.lock();
        // The local flag flips and the notifications go out only after the server reports success,
        // so a refused request leaves the screen as it was.
        if (!screen || replyResult(reply) != kResultSuccess) return;
        foundation::make<ui::AlertView>("提示", kind == "1" ? "已加入黑名单" : "已移除黑名单",
                                        std::weak_ptr<ui::AlertViewDelegate>(), "我知道了",
                                        std::vector<std::string>{})
            ->show();
        auto& center = foundation::NotificationCenter::defaultCenter();
        center.post(kNotificationRefreshBlackList);
        center.post(kNotificationRefreshUserDetails);
        screen->personModel_->setIsInMyblack(!screen->personModel_->isInMyblack());
        screen->getChatPower();
      });
}
