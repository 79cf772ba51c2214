#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Texts and numbers every chat component writes and reads the same way. Messages travel between
// installations of the app, so the user data, the gift text and the read-once marker must stay
// exactly as they are: a client that writes them differently is misread by the others.

// Separates the parts of the message user data (head image, nickname, sex) and of a gift text
// (giver id, gift name, gift code, count). Nothing is escaped.
inline constexpr const char* kChatFieldSeparator = "SPTKEY";
// Written for an empty head image or nickname in the user data; never turned back into "".
inline constexpr const char* kChatEmptyUserDataPart = "K";
// The whole user data of read-once media.
inline constexpr const char* kChatReadOnceUserData = "fireMessage";

// Markers inside received texts.
inline constexpr const char* kChatUserMarker = "[u]";
inline constexpr const char* kChatHouseMarker = "[bf]";
inline constexpr const char* kChatInviteListMarker = "[InviteList]";

// Special accounts and conversation ids.
inline constexpr const char* kSystemNoticeAccount = "10089";
inline constexpr const char* kSystemNoticeDisplayName = "系统通知";
inline constexpr const char* kCustomerServiceDisplayName = "在线客服";
inline constexpr const char* kAssistantDisplayName = "Hi.助手";
// The one conversation that collects the group notices.
inline constexpr const char* kGroupNoticeSessionId = "系统通知";
// The customer-service desk's account, a fixed text of the deployment.
inline constexpr const char* kCustomerServiceAccount = "KF10000";

// The text split at every occurrence of the separator, empty parts included ("" gives one
// empty part).
std::vector<std::string> splitChatText(std::string_view text, std::string_view separator);
// The text split at every kChatFieldSeparator.
std::vector<std::string> splitChatFields(std::string_view text);
// Whether the text is a gift text: exactly four separator-joined parts, empty ones included.
bool isBeEncoded(std::string_view text);
// Whether the conversation id names a group (begins with "g").
bool isGroupSessionId(std::string_view sessionId);
// Message and notice times: milliseconds since 1970 as a decimal integer text.
std::string chatTimeText(std::int64_t milliseconds);
// The leading decimal number of a text (an optional sign, then digits), 0 when there is none.
std::int64_t chatLeadingNumber(std::string_view text);
