// The sending side of the chat screen: typed texts through the sensitive-word filter, media,
// gifts, the completions that keep the listed rows in step, and the call permission.

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVVoIPManagerImplement.h"
#include "app/chat/ChatMessageConventions.h"
#include "app/shell/links/ChatNotifications.h"
#include "app/chat/DeviceChatHelper.h"
#include "app/chat/GiftsAwaitingSignIn.h"
#include "app/chat/screen/ChatViewController.h"
#include "app/chat/screen/Sensitive.h"
#include "app/shell/models/GiftItems.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/links/CallScreen.h"
#include "app/shell/links/NamedScreens.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "app/shell/links/VideoCallScreen.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation_controller.h"

#include <utility>

namespace {

void postChatMessageChanged(const std::shared_ptr<QVMessage>& message) {
  foundation::NotificationCenter::defaultCenter().post(kNotificationMessageChanged, {}, {}, message);
}

bool configurationHasExpressions(const foundation::Value& configuration) {
  return !Sensitive::listOf(configuration, "send_regex").empty() ||
         !Sensitive::listOf(configuration, "send_regex_real").empty();
}

}  // namespace

std::string ChatViewController::getUserData() const { return UserModel::getUserData(); }

void ChatViewController::sendTextMessage() {
  const std::string text = Sensitive::trimSpacesAndTabs(inputTextView_ ? inputTextView_->text() : std::string());
  if (text.empty()) {
    foundation::make<ui::AlertView>("", "不能发送空白消息", std::weak_ptr<ui::AlertViewDelegate>(), "确定",
                                    std::vector<std::string>{})
        ->show();
    return;
  }
  sendFilteredText(text, dicSensitive_);
}

// Server-given expressions may be slow on some texts (each match is cut off by the regex work
// limit): with any in the configuration the filter runs on the background queue and the send
// comes back to the main thread.
void ChatViewController::sendFilteredText(const std::string& text, const foundation::Value& configuration) {
  if (!configurationHasExpressions(configuration)) {
    sendVerdict(text, judgeSensitiveText(text, configuration));
    return;
  }
  std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
  dispatch::Queue::global().async([weak, text, configuration] {
    SensitiveVerdict verdict = judgeSensitiveText(text, configuration);
    dispatch::Queue::main().async([weak, text, verdict] {
      if (auto screen = weak.lock()) screen->sendVerdict(text, verdict);
    });
  });
}

void ChatViewController::sendVerdict(const std::string& text, const SensitiveVerdict& verdict) {
  auto sender = DeviceChatHelper::sharedInstance();
  if (!verdict.blockedBy.empty()) {
    postChatMessageChanged(sender->sendVirtualTextMessage(text, sessionId_, getUserData()));
    upDateState(1, text);
    saveSensitiveWords(text, verdict.blockedBy, 2);
    return;
  }
  postChatMessageChanged(sender->sendTextMessage(text, sessionId_, getUserData()));
  upDateState(1, text);
  if (!verdict.reportedKeyword.empty()) saveSensitiveWords(text, verdict.reportedKeyword, 1);
  if (!verdict.reportedExpression.empty()) saveSensitiveWords(text, verdict.reportedExpression, 1);
}

// Privacy: the filtered text goes to the application server with the peer's id; nothing else.
void ChatViewController::saveSensitiveWords(const std::string& text, const std::string& keyWords,
                                            std::int64_t kind) {
  NetWorkConnect::manager()->postDataWith(
      {{"msg", text}, {"kind", kind}, {"words", keyWords}, {"to_user_id", sessionId_}}, kSaveSensitiveMessagePath,
      [](const auto&, const auto&) {});
}

void ChatViewController::sendMediaMessage(const std::shared_ptr<QVFileMessageBody>& body) {
  if (!body) return;
  const std::string userData = isReadDeleteMessage_ ? kChatReadOnceUserData : getUserData();
  auto message = DeviceChatHelper::sharedInstance()->sendMediaMessage(body, sessionId_, userData);
  upDateState(2, std::nullopt);
  postChatMessageChanged(message);
}

void ChatViewController::sendGiftMessage(const std::shared_ptr<GiftItems>& gift, std::int64_t count) {
  if (!gift) return;
  const std::string text = gift->giftMessageText(UserModel::sharedInstance()->userID(), count);
  // Paid for while the sign-in is under way: it goes with the sign-in's end, this screen open or
  // not, and is listed as sending meanwhile.
  const auto waiting = GiftsAwaitingSignIn::sharedInstance();
  postChatMessageChanged(waiting->isWaiting()
                             ? waiting->hold(text, sessionId_, getUserData())
                             : DeviceChatHelper::sharedInstance()->sendTextMessage(text, sessionId_, getUserData()));
}

// The completions come from the client's side of the app; the list belongs to the main
// thread, so the search runs over a copy taken here and the change is applied on the main
// queue only to the entry that is still there.
void ChatViewController::updateListedMessage(const std::string& sessionId, const std::string& messageId,
                                             std::function<void(std::shared_ptr<QVMessage>&)> change) {
  if (sessionId != sessionId_ || messageId.empty()) return;
  std::vector<std::string> ids;
  ids.reserve(messageArray_.size());
  for (const auto& entry : messageArray_) ids.push_back(entry ? entry->messageId() : std::string());
  std::weak_ptr<ChatViewController> weak = weakSelf<ChatViewController>();
  dispatch::Queue::global().async([weak, ids = std::move(ids), messageId, change = std::move(change)] {
    std::optional<std::size_t> found;
    for (std::size_t i = ids.size(); i-- > 0;) {
      if (ids[i] == messageId) {
        found = i;
        break;
      }
    }
    if (!found) return;
    dispatch::Queue::main().async([weak, index = *found, messageId, change] {
      auto screen = weak.lock();
      if (!screen || index >= screen->messageArray_.size()) return;
      auto& entry = screen->messageArray_[index];
      if (!entry || entry->messageId() != messageId) return;
      change(entry);
      screen->tableView_->beginUpdates();
      screen->tableView_->reloadRows({ui::IndexPath{0, static_cast<int>(index)}}, ui::TableViewRowAnimation::None);
      screen->tableView_->endUpdates();
    });
  });
}

// --- Call permission ---

std::int64_t ChatViewController::receivedCount() const {
  std::int64_t count = 0;
  for (const auto& entry : messageArray_) {
    if (entry && entry->messageState() == kQVMessageStateReceived) ++count;
  }
  return count;
}

bool ChatViewController::getRightPhone() const {
  if (personModel_->isInblack()) return false;
  if (personModel_->couldPhone()) return true;
  return receivedCount() > 2;
}

double ChatViewController::valuePhone() const {
  if (getRightPhone()) return 1.0;
  const std::int64_t received = receivedCount();
  if (received >= 2) return 0.75;
  return received == 1 ? 0.45 : 0.2;
}

void ChatViewController::refreashWaterBtn() {
  if (!waterBtn_) return;
  const double value = valuePhone();
  if (value == 1.0) {
    waterBtn_->setImage(ui::Image::named("answer_the_phone"));
    waterBtn_->closeTimer();
    waterLevel_ = waterBtn_->frame().height();
  } else {
    waterLevel_ = value * waterBtn_->frame().height();
    waterBtn_->setCurrentLine(waterLevel_);
  }
}

void ChatViewController::buttonPhoneClicked() {
  if (personModel_->isInblack()) {
    AppGeneral::showMessage("您已被对方拉黑", 0.4);
  } else if (personModel_->couldPhone() || getRightPhone()) {
    callPerson();
  } else {
    foundation::make<ui::AlertView>("提示", "暂无通话权限,需要对方至少给您3条信息,或是相互关注即可获得通话权限",
                                    std::weak_ptr<ui::AlertViewDelegate>(), "我知道了", std::vector<std::string>{})
        ->show();
  }
}

// The call screens belong to the calls screens, which build on this one: they are made by name.
// Without a registered screen nothing opens.
void ChatViewController::callPerson() {
  shell::pushHidingTabBar(*this, CallScreen::make(userName_, sessionId_, sessionId_, 1, personModel_->kind()));
}

void ChatViewController::voiceCallBtnTap() {
  endOperation();
  callPerson();
}

void ChatViewController::videoCallBtnTap() {
  endOperation();
  if (auto device = QVDevice::sharedInstance(); device && device->VoIPManagerImp())
    device->VoIPManagerImp()->enableLoudsSpeaker(true);
  // The peer's name: the title label the call would take it from is never filled.
  if (auto video = VideoCallScreen::make(userName_, sessionId_, 0)) presentViewController(video, true);
}
