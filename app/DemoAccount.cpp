#include "app/DemoAccount.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/shell/DemoPeople.h"
#include "app/chat/ChatMessageConventions.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/AppSettings.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "platform/base/date.h"
#include "platform/foundation/user_defaults.h"

namespace demo {
namespace {

// A conversation's unread messages, oldest first, the last `minutesAgo` minutes ago.
struct DemoConversation {
  std::string peer;
  std::string userData;  // head image, nickname and sex
  std::vector<std::string> texts;
  std::int64_t minutesAgo;
};

void addDemoMessages(const DemoConversation& conversation, std::int64_t nowMs) {
  const auto count = static_cast<std::int64_t>(conversation.texts.size());
  for (std::int64_t i = 0; i < count; ++i) {
    auto body = foundation::make<QVTextMessageBody>();
    body->initWithText(conversation.texts[static_cast<std::size_t>(i)]);
    auto message = foundation::make<QVMessage>();
    message->initWithReceiver(conversation.peer, body);
    message->setFrom(conversation.peer);
    message->setTo(kDemoUserId);
    message->setUserData(conversation.userData);
    const std::int64_t time = nowMs - conversation.minutesAgo * 60000 - (count - 1 - i) * 60000;
    message->setTimestamp(chatTimeText(time));
    message->setMessageId("demo-" + conversation.peer + "-" + std::to_string(i));
    message->setMessageState(kQVMessageStateReceived);
    DeviceDBHelper::sharedInstance()->addNewMessage(message, "");
  }
}

// A demo person's head picture, where the demo's application server serves it; "" for an id
// the demo does not have.
std::string headPictureUrlOf(const std::string& id) {
  const DemoPerson* person = findDemoPerson(id);
  if (!person) return "";
  return AppSettings::current()->appServer.hosts[0] + kPicturesPath +
         headPictureOf(static_cast<std::size_t>(person - kDemoPeople));
}

}  // namespace

void signInDemoAccount(const std::string& userId) {
  // What the servers told of this user in an earlier run stays (its profile, its type), as after
  // a real login; only another user starts afresh.
  if (UserModel::sharedInstance()->userID() != userId) {
    const DemoPerson* person = findDemoPerson(userId);
    UserModel user;
    user.setUserID(userId);
    user.setNicename(person ? person->nickName : "演示用户");
    user.setSex(person ? person->sex : 1);
    user.setHeadimgpath(headPictureUrlOf(userId));
    UserModel::reloadWithModel(user);
  }
  UserModel::SaveLogIN(true);
  // The session the demo's application server hands out at login, so that what this user buys
  // is paid from this user's coins.
  auto& defaults = foundation::UserDefaults::standard();
  defaults.set(kHttpCookieKey, sessionCookieOf(userId));
  defaults.synchronize();
  DemoGlobalClass::sharedInstance()->setUserName(userId);

  auto store = DeviceDBHelper::sharedInstance();
  store->openDataBasePath(userId);
  if (userId != kDemoUserId || !store->getMyCustomSession().empty()) return;
  const std::int64_t nowMs = static_cast<std::int64_t>(foundation::Date::now().timeIntervalSince1970() * 1000);
  const std::string sep = kChatFieldSeparator;
  // The people's apps sent their pictures as the servers have them; the assistant has none.
  const auto from = [&sep](const std::string& id) {
    const DemoPerson* person = findDemoPerson(id);
    if (!person) return "K" + sep + "K" + sep + "0";
    return headPictureUrlOf(id) + sep + person->nickName + sep + std::to_string(person->sex);
  };
  const DemoConversation conversations[] = {
      {AppGeneral::MarIMVoipNum(), "K" + sep + "K" + sep + "1", {"欢迎来到这里，有问题随时找我"}, 600},
      {"20001", from("20001"), {"下班了吗？", "晚上一起听歌吗？"}, 5},
      {"20002", from("20002"), {std::string("20002") + sep + "玫瑰" + sep + "gift_1" + sep + "3"}, 90},
      {"20003", from("20003"), {"未接音频呼叫"}, 1500},
  };
  for (const auto& conversation : conversations) addDemoMessages(conversation, nowMs);
}

}  // namespace demo
