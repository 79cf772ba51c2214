#pragma once

#include <string>

#include "platform/foundation/shared.h"

namespace ui {

// The system's general pasteboard, holding one text; emptied with the other shared objects
// (foundation::resetShared). Main thread only.
class Pasteboard {
 public:
  static Pasteboard& general() { return *foundation::Shared<Pasteboard>::instance(); }

  const std::string& string() const { return string_; }
  void setString(std::string text) { string_ = std::move(text); }

 private:
  std::string string_;
};

}  // namespace ui
