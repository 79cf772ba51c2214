#include "app/DemoAccount.h"

#include <cstdint>
#include <memory>
#include <string>

#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/shell/DemoPeople.h"
#include "app/chat/ChatMessageConventions.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/UserModel.h"
#include "platform/base/date.h"

namespace demo {
namespace {

struct DemoConversation {
  std::string peer;
  std::string userData;  // head image, nickname and sex
  std::string text;
  std::int64_t minutesAgo;
  int unread;
};

void addDemoMessage(const DemoConversation& conversation, std::int64_t nowMs) {
  auto body = foundation::make<QVTextMessageBody>();
  body->initWithText(conversation.text);
  for (int i = 0; i < conversation.unread; ++i) {
    auto message = foundation::make<QVMessage>();
    message->initWithReceiver(conversation.peer, body);
    message->setFrom(conversation.peer);
    message->setTo(kDemoUserId);
    message->setUserData(conversation.userData);
    const std::int64_t time = nowMs - conversation.minutesAgo * 60000 + i;
    message->setTimestamp(chatTimeText(time));
    message->setMessageId("demo-" + conversation.peer + "-" + std::to_string(i));
    message->setMessageState(kQVMessageStateReceived);
    DeviceDBHelper::sharedInstance()->addNewMessage(message, "");
  }
}

}  // namespace

void signInDemoAccount(const std::string& userId) {
  const DemoPerson* person = findDemoPerson(userId);
  UserModel user;
  user.setUserID(userId);
  user.setNicename(person ? person->nickName : "演示用户");
  user.setSex(person ? person->sex : 1);
  UserModel::reloadWithModel(user);
  UserModel::SaveLogIN(true);
  DemoGlobalClass::sharedInstance()->setUserName(userId);

  auto store = DeviceDBHelper::sharedInstance();
  store->openDataBasePath(userId);
  if (userId != kDemoUserId || !store->getMyCustomSession().empty()) return;
  const std::int64_t nowMs = static_cast<std::int64_t>(foundation::Date::now().timeIntervalSince1970() * 1000);
  const std::string sep = kChatFieldSeparator;
  const DemoConversation conversations[] = {
      {AppGeneral::MarIMVoipNum(), "K" + sep + "K" + sep + "1", "欢迎来到这里，有问题随时找我", 600, 1},
      {"20001", "K" + sep + "小雨" + sep + "2", "晚上一起听歌吗？", 5, 2},
      {"20002", "K" + sep + "阿杰" + sep + "1", std::string("20002") + sep + "玫瑰" + sep + "g1" + sep + "3", 90, 1},
      {"20003", "K" + sep + "晓晓" + sep + "2", "未接音频呼叫", 1500, 1},
  };
  for (const auto& conversation : conversations) addDemoMessage(conversation, nowMs);
}

}  // namespace demo
