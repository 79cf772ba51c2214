#pragma once

#include <string>
#include <string_view>

namespace net {

// Codes callers compare against; the same numbers the phone platform's HTTP stack reports.
inline constexpr int kErrorTimedOut = -1001;
inline constexpr int kErrorUnsupportedURL = -1002;
inline constexpr int kErrorCannotConnect = -1004;
inline constexpr int kErrorBadStatus = -1011;
inline constexpr int kErrorUnacceptableContentType = -1016;
inline constexpr int kErrorFileDoesNotExist = -1100;
inline constexpr int kErrorNotJson = 3840;

// Why a request ended without an acceptable response.
struct Error {
  int code = 0;
  std::string description;

  static Error timedOut();
  // An address whose scheme the client does not fetch.
  static Error unsupportedURL(std::string_view url);
  // `detail` says what went wrong underneath (refused, unresolved, reset, ...).
  static Error cannotConnect(std::string_view detail = {});
  static Error badStatus(int status);
  static Error unacceptableContentType(std::string_view contentType);
  static Error notJson();
  // A file to be sent cannot be read.
  static Error fileDoesNotExist();

  bool operator==(const Error&) const = default;
};

}  // namespace net
