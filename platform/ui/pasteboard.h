#pragma once

#include <string>

namespace ui {

// The system's general pasteboard, holding one text. Main thread only.
class Pasteboard {
 public:
  static Pasteboard& general() {
    static Pasteboard board;
    return board;
  }

  const std::string& string() const { return string_; }
  void setString(std::string text) { string_ = std::move(text); }

 private:
  std::string string_;
};

}  // namespace ui
