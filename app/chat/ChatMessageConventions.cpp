#include "app/chat/ChatMessageConventions.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/foundation/uuid.h"

std::vector<std::string> splitChatText(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t found = text.find(separator); found != std::string_view::npos;
       found = text.find(separator, start)) {
    parts.emplace_back(text.substr(start, found - start));
    start = found + separator.size();
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

std::vector<std::string> splitChatFields(std::string_view text) { return splitChatText(text, kChatFieldSeparator); }

bool isBeEncoded(std::string_view text) { return splitChatFields(text).size() == 4; }

std::string chatTaggedUserData(std::string_view userData) {
  if (splitChatFields(userData).size() < 3 || chatUserDataHasTag(userData)) return std::string(userData);
  std::string tag = foundation::uuid::make();
  std::erase(tag, '-');
  return std::string(userData) + kChatFieldSeparator + tag;
}

bool chatUserDataHasTag(std::string_view userData) {
  const auto parts = splitChatFields(userData);
  if (parts.size() < 4) return false;
  const std::string& tag = parts.back();
  return tag.size() == kChatMessageTagLength &&
         std::all_of(tag.begin(), tag.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

bool isGroupSessionId(std::string_view sessionId) { return !sessionId.empty() && sessionId.front() == 'g'; }

std::string chatTimeText(std::int64_t milliseconds) { return std::to_string(milliseconds); }

std::int64_t chatLeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Accumulate negatively so that the smallest 64-bit number fits; clamp on overflow.
  std::int64_t value = 0;
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    const int digit = text[i] - '0';
    if (value < (kMin + digit) / 10) {
      value = kMin;
      break;
    }
    value = value * 10 - digit;
  }
  if (negative) return value;
  return value == kMin ? std::numeric_limits<std::int64_t>::max() : -value;
}
