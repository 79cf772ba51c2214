#pragma once

#include <ostream>
#include <string>

// One "b=" line: modifier 0 "AS", 1 "CT"; value in kilobits per second.
class SdpBandwidth {
 public:
  int modifier = 0;
  int value = 64;

  std::string modifierString() const { return modifier == 1 ? "CT" : "AS"; }
  void encode(std::ostream& out) const { out << "b=" << modifierString() << ':' << value << "\r\n"; }
};

// One "k=" line: method 1 "clear", 2 "base64", 3 "uri", 4 "prompt"; any other writes nothing.
class SdpEncryptkey {
 public:
  std::string key;
  int method = 0;

  void encode(std::ostream& out) const;
};
