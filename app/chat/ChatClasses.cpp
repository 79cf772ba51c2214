#include "app/chat/ChatClasses.h"

#include "app/chat/ChatShellLink.h"
#include "app/shell/views/cells/ChatGiftCell.h"
#include "app/chat/EmojiConvertor.h"
#include "app/shell/categories/CommonTools.h"
#include "app/chat/MessageCell.h"
#include "app/chat/MessageVC.h"
#include "app/chat/screen/ChatViewController.h"
#include "platform/foundation/class_registry.h"

namespace chat {

void registerClasses() {
  foundation::ClassRegistry::add<MessageVC>();
  foundation::ClassRegistry::add<ChatViewController>();
  ChatLink::install(std::make_shared<ChatShellLink>());
  ChatGiftCell::registerLayout();
  MessageCell::registerLayout();
  CommonTools::setEmojiConverter(
      [](std::string_view text) { return EmojiConvertor::sharedInstance()->convertEmojiSoftbankToUnicode(text); });
}

}  // namespace chat
