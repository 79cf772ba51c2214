// What peers and the service hand the chat: a received attachment's address (its file name is
// taken from it), the client version the service reports, incoming texts with emoji codes and
// the Base64 command of a delete notice. The first byte picks the reader; the rest is its text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "KRTiPhoneSDK/QVIncomingBody.h"
#include "app/chat/DeviceChatHelper.h"
#include "app/chat/DeviceDelegateHelper.h"
#include "app/chat/EmojiConvertor.h"
#include "platform/foundation/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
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
    default: {
      const auto command = qvIncomingCommandObject(std::string(text));
      if (command && !command->is_object()) std::abort();
      return 0;
    }
  }
}
