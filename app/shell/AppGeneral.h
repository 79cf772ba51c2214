#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/object.h"

// The app-wide object of the app layer: one shared instance with the app's state and, as
// class-level operations, the toolbox that every screen uses. The class is large, so each
// concern has a section here and a file of its own:
//   AppGeneral+Scrambler.cpp   request and reply body scrambling
// Main thread, except where an operation says otherwise.
class AppGeneral : public foundation::Object {
  FOUNDATION_CLASS(AppGeneral)

 public:
  // Body scrambler, with the constants of AppSettings (see BodyScrambler). Any thread.

  // The value of the form field "p" for a query text.
  static std::string encodingGTM(std::string_view text);
  // The text that was scrambled. A text too short to be scrambled comes back unchanged; one
  // that does not unscramble gives nothing.
  static std::optional<std::string> decodingGTM(std::string_view text);
};
