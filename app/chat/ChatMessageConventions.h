#pragma once

#include <cstddef>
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

// A sent text's user data ends in a tag of its own, a fourth part of 32 hexadecimal digits that
// stays the message's through its resends: a receiver keeps one copy of a message the server took
// twice. Readers that take the first three parts (head image, nickname, sex) see nothing of it.
inline constexpr std::size_t kChatMessageTagLength = 32;
// The user data with a fresh tag after its three parts; unchanged when it has fewer parts (an
// empty or read-once one) or a tag already.
std::string chatTaggedUserData(std::string_view userData);
// Whether the user data ends in a message's tag.
bool chatUserDataHasTag(std::string_view userData);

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
