#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/object.h"

// The texts of result codes, read from the app resource "ReturnCode.json" (an object from the
// code in decimal to its text) when the shared instance is first made. Any thread.
class ErrorMsgObject : public foundation::Object {
  FOUNDATION_CLASS(ErrorMsgObject)

 public:
  static std::shared_ptr<ErrorMsgObject> sharedInstance();
  // The text of the code; none when there is none or the table was never loaded (only
  // sharedInstance loads it).
  static std::optional<std::string> message(int code);

  void didInit() override;
};
