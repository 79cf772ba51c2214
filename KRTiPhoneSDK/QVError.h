#pragma once

#include <cstdint>
#include <string>

namespace net {
struct Error;
}  // namespace net

// The result of a request to the communication client: 200 (or 0) for success, else the
// failure's code, with a description for people. Codes: 100 a request sent while the link still
// connects; 170001-170486 checks of the client (their descriptions set by the check);
// 171000-171506 the core's (servicecore/source/qverrors.h); 175000 plus a call's release reason.
class QVError {
 public:
  QVError() = default;
  QVError(int64_t code, std::string description)
      : errorCode_(code), errorDescription_(std::move(description)) {}

  // The code with the description the SDK's table holds for it (none when it holds none). A
  // call that ended normally (175000) reads as 0.
  static QVError errorWithCode(int64_t code);
  // A system error's code and description.
  static QVError errorWithNSError(const net::Error& error);

  int64_t errorCode() const { return errorCode_; }
  void setErrorCode(int64_t code) { errorCode_ = code; }
  const std::string& errorDescription() const { return errorDescription_; }
  void setErrorDescription(std::string description) { errorDescription_ = std::move(description); }

  bool operator==(const QVError&) const = default;

 private:
  int64_t errorCode_ = 0;
  std::string errorDescription_;
};
