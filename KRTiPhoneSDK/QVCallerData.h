#pragma once

#include <optional>
#include <string>
#include <string_view>

// The user data of a call invite: ";"-ended "key=value" items that the called side reads as
// caller data.

// "tel=<phone>;nickname=<name>;". ";" and "=" are left out of the values, so that a name
// cannot add items of its own.
std::string qvInviteUserData(std::string_view phone, std::string_view name);
// "tel=;nickname=<name>;confpwd=<password text>" of a meeting join, with the same rule for the
// name; the password text is Base64 and goes as it is.
std::string qvMeetingJoinUserData(std::string_view name, std::string_view passwordText);

// What an incoming call's caller data says. Each ";"-separated item counts for the first of
// "tel=", "nickname=", "confid=", "conftype=", "dpname=" that it contains, and its value is the
// rest of the item after that key; when a key comes more than once, its first item counts.
struct QVCallerData {
  std::string phone;
  std::string name;
  std::string confId;
  std::optional<std::string> confType;
  std::string displayName;
  bool isMeetingCall = false;  // a "confid=" item came

  static QVCallerData parse(std::string_view text);
};
