#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/value.h"

// Result codes of the application server's replies ("result") that the app acts on.
inline constexpr std::int64_t kResultSuccess = 1;
inline constexpr std::int64_t kResultLoggedOut = 201;
// A disabled account is answered with either of two codes.
inline constexpr std::int64_t kResultDisabled = 202;
inline constexpr std::int64_t kResultDisabledToo = 203;
inline constexpr std::int64_t kResultProfileIncomplete = 204;
inline constexpr std::int64_t kResultCoinsShort = 212;

// A reply's "result" as foundation::longLongValue reads it (a text by its leading number, so "1"
// is a success too); 0 when there is no reply, no "result", or a null, list or dictionary there.
inline std::int64_t replyResult(const foundation::Value& reply) {
  return foundation::longLongValue(foundation::get(reply, "result"));
}

// A reply model's result (reply models read every number as a double) taken as replyResult takes
// the reply's: by its whole part, so that a screen and the client read a result such as 1.5 alike
// (a success to both, where the double compared with 1 made it one to the client only). NaN
// reads 0, and a value beyond the 64-bit range the nearest limit, where a plain cast is undefined.
inline std::int64_t resultCode(double result) { return foundation::longLongValue(foundation::Value(result)); }

// A reply's "msg" as text; "" when the reply has none.
inline std::string replyMessage(const foundation::Value& reply) {
  return foundation::textOf(foundation::get(reply, "msg"));
}

// Application-server paths that the shell itself treats specially (quiet failures, peer lookups,
// the session's own requests) or that more than one subsystem asks: each has its one name here.
// A path only one screen asks stays with that screen.

// The session: login, the online state and the per-minute call report.
inline constexpr const char* kLoginPath = "velqo/login/";
inline constexpr const char* kOnlineStatePath = "velqo/updateuserstate";
inline constexpr const char* kCallReportPath = "velqo/chatstatusreport";

// Other users: their profile, album, guards and the relations to them.
inline constexpr const char* kFriendInfoPath = "velqo/friendinfo/";
inline constexpr const char* kAlbumPath = "velqo/imagealbum";
inline constexpr const char* kGuardListPath = "/velqo/watchmanlist";
inline constexpr const char* kFriendListPath = "velqo/friendlist";
inline constexpr const char* kFollowPath = "/velqo/fansuser";
inline constexpr const char* kBlackUserPath = "/velqo/blackuser";
inline constexpr const char* kMyInfoPath = "/velqo/myinfo/";
// The personality types the server keeps for a sex.
inline constexpr const char* kCharacterTypesPath = "/velqo/usertypelist";

// Chat and calls.
inline constexpr const char* kChatReportPath = "velqo/sendchatinfo";
inline constexpr const char* kSendGiftPath = "/velqo/sendgift";
inline constexpr const char* kChatPowerPath = "/velqo/checkchatpower";
inline constexpr const char* kSensitiveWordsPath = "/velqo/sensitivewords";
inline constexpr const char* kSaveSensitiveMessagePath = "/velqo/savesensitivemsg";
inline constexpr const char* kInCallListPath = "velqo/chatinguserlist";

// Paid actions whose refusals the screens show themselves.
inline constexpr const char* kSendDriftBottlePath = "/velqo/senddriftingbottle";
inline constexpr const char* kCatchDriftBottlePath = "/velqo/catchdriftingbottle";
inline constexpr const char* kShakePath = "/velqo/shake";
inline constexpr const char* kSaveAuthenImagePath = "/velqo/saveauthenimage";
inline constexpr const char* kBuyFurniturePath = "/velqo/buyfurniture";
inline constexpr const char* kBuyHousePath = "/velqo/buyhousewithcoin";
