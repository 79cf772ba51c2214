/*
 * Builds the item text that a call invite or a meeting join carries, and reads such text back when
 * a call comes in. The builders strip the separators from what a user typed, so that the parser
 * can split at ";" and search each piece for its key. The functions share no state.
 */
#include "KRTiPhoneSDK/QVCallerData.h"

#include <array>

#include "platform/foundation/text.h"

namespace {

std::string withoutItemSeparators(std::string_view value) {
  std::string kept;
  kept.reserve(value.size());
  for (const char c : value) {
    if (c != ';' && c != '=') kept += c;
  }
  return kept;
}

}  // namespace

// Phone "100" with name "A;tel=9" gives "tel=100;nickname=Atel9;", which still parses to one phone
// and one name.
std::string qvInviteUserData(std::string_view phone, std::string_view name) {
  return "tel=" + withoutItemSeparators(phone) + ";nickname=" + withoutItemSeparators(name) + ";";
}

std::string qvMeetingJoinUserData(std::string_view name, std::string_view passwordText) {
  // The password text is our own Base64: its "=" padding is part of it and it has no ";".
  return "tel=;nickname=" + withoutItemSeparators(name) + ";confpwd=" + std::string(passwordText);
}

QVCallerData QVCallerData::parse(std::string_view text) {
  QVCallerData data;
  // The order must match kKeys: one number indexes the key text, the seen flag and the switch.
  enum Key { Tel, Nickname, ConfId, ConfType, DpName, KeyCount };
  static constexpr std::array<std::string_view, KeyCount> kKeys = {"tel=", "nickname=", "confid=", "conftype=",
                                                                   "dpname="};
  std::array<bool, KeyCount> seen{};
  for (const std::string& item : foundation::text::split(std::string(text), ";")) {
    for (int key = 0; key < KeyCount; ++key) {
      const std::size_t at = item.find(kKeys[key]);
      if (at == std::string::npos) continue;
      if (!seen[key]) {
        seen[key] = true;
        std::string value = item.substr(at + kKeys[key].size());
        switch (key) {
          case Tel: data.phone = std::move(value); break;
          case Nickname: data.name = std::move(value); break;
          case ConfId:
            data.confId = std::move(value);
            data.isMeetingCall = true;
            break;
          case ConfType: data.confType = std::move(value); break;
          case DpName: data.displayName = std::move(value); break;
          default: break;
        }
      }
      // Leaves the item even when its key was seen before, so the second item of "tel=1;tel=2" is
      // dropped and not tried against later keys.
      break;
    }
  }
  return data;
}
