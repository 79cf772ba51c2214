// What the service and peers send about calls and meetings: an incoming call's caller data, and
// the meeting notices, member lists and room lists the core hands over as JSON, taken as the
// facade's slots take them (bytes that are not UTF-8 as Latin-1). The first byte picks the
// reader; the rest is its text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "KRTiPhoneSDK/QVCallbackBridge.h"
#include "KRTiPhoneSDK/QVCallerData.h"
#include "KRTiPhoneSDK/QVMeetingModels.h"
#include "platform/foundation/json.h"
#include "platform/foundation/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string kept = qvbridge::coreText(bytes);
  if (!foundation::text::isValidUtf8(kept)) std::abort();
  const std::string_view text = data[0] % 3 == 0 ? bytes : std::string_view(kept);
  switch (data[0] % 3) {
    case 0: {
      const QVCallerData read = QVCallerData::parse(text);
      // An item's value never reaches past its ";".
      if (read.phone.find(';') != std::string::npos || read.name.find(';') != std::string::npos) std::abort();
      return 0;
    }
    case 1: {
      const auto value = foundation::json::parse(text);
      if (!value) return 0;
      for (const uint32_t type : {201u, 202u, 203u, 205u, 301u, 302u, 304u, 306u, 601u, 604u, 609u}) {
        (void)qvMeetingNotice(type, *value);
      }
      return 0;
    }
    default: {
      const auto value = foundation::json::parse(text);
      if (!value) return 0;
      QVLongMeetingIds longIds;
      for (const int64_t type : {kQVMeetingVoice, kQVMeetingVideo, kQVMeetingInterphone}) {
        (void)qvMeetingMembers(*value, type);
        for (const auto& room : qvMeetingRooms(*value, type, longIds)) {
          if (room->roomNo.size() > kQVShortMeetingIdLength) std::abort();
        }
      }
      return 0;
    }
  }
}
