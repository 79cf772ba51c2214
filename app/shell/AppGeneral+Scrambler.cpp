#include "app/shell/AppGeneral.h"

#include "app/shell/AppSettings.h"
#include "app/shell/net/BodyScrambler.h"

std::string AppGeneral::encodingGTM(std::string_view text) {
  return BodyScrambler::encode(text, AppSettings::current()->scrambler);
}

std::optional<std::string> AppGeneral::decodingGTM(std::string_view text) {
  return BodyScrambler::decode(text, AppSettings::current()->scrambler);
}
