// What peers and the service hand the chat: a received attachment's address (its file name is
// taken from it), the client version the service reports, incoming texts with emoji codes, the
// Base64 command of a delete notice, a pushed record held against the signed-in account, and a
// received message's user data with its tag. The first byte picks the reader; the rest is its
// text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVIncomingBody.h"
#include "app/chat/ChatMessageConventions.h"
#include "app/chat/DeviceChatHelper.h"
#include "app/chat/DeviceDelegateHelper.h"
#include "app/chat/EmojiConvertor.h"
#include "platform/foundation/json.h"
#include "platform/foundation/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 6) {
    case 0: {
      // The name never leaves the folder it is joined to.
      const std::string name = chatSafeFileName(text);
      if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) std::abort();
      return 0;
    }
    case 1: {
      const auto cut = text.find('\n');
      const std::string a(text.substr(0, cut));
      const std::string b(cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1));
      if (chatVersionIsNewer(a, b) && chatVersionIsNewer(b, a)) std::abort();
      if (chatVersionIsNewer(a, a)) std::abort();
      return 0;
    }
    case 2: {
      if (!foundation::text::isValidUtf8(text)) return 0;
      const auto& emoji = *EmojiConvertor::sharedInstance();
      if (!foundation::text::isValidUtf8(emoji.convertEmojiSoftbankToUnicode(text))) std::abort();
      if (!foundation::text::isValidUtf8(emoji.convertEmojiUnicodeToSoftbank(text))) std::abort();
      return 0;
    }
    case 3: {
      const auto command = qvIncomingCommandObject(std::string(text));
      if (command && !command->is_object()) std::abort();
      return 0;
    }
    case 4: {
      // Held against nobody, nothing is another's; the account's letters may come in either case;
      // one taken for another's names that account neither as its receiver nor as its sender.
      const std::string record(text);
      const bool others = QVDevice::isAnotherAccountsRecord(record, "alice");
      if (QVDevice::isAnotherAccountsRecord(record, "")) std::abort();
      if (QVDevice::isAnotherAccountsRecord(record, "ALICE") != others) std::abort();
      if (!others) return 0;
      const auto parsed = foundation::json::parse(record);
      if (!parsed || !parsed->is_object()) std::abort();
      for (const char* field : {"msgReceiver", "msgSender"}) {
        if (foundation::text::lowercase(foundation::textOf(foundation::get(*parsed, field))) == "alice") std::abort();
      }
      return 0;
    }
    default: {
      // A tag is added once, after the three parts, and kept: a resend carries the same one.
      const std::string tagged = chatTaggedUserData(text);
      if (chatTaggedUserData(tagged) != tagged) std::abort();
      if (chatUserDataHasTag(text) || splitChatFields(text).size() < 3) {
        if (tagged != text) std::abort();
      } else if (!chatUserDataHasTag(tagged) || tagged.compare(0, text.size(), text) != 0) {
        std::abort();
      }
      return 0;
    }
  }
}
