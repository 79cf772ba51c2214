#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The constants that the app and the application server share for scrambling bodies. Their
// values live in AppSettings; this is their form.
struct ScramblerSettings {
  // One character, inserted three times into each Base64 layer.
  char filler = 0;
  // Where the fillers go into the first and into the second Base64 text: ascending character
  // indexes, each counted in the text after the previous insertion.
  std::array<std::size_t, 3> innerInsertions{};
  std::array<std::size_t, 3> outerInsertions{};
  // Put before the first layer (inside the second encoding), and before the finished text.
  std::string innerPrefix;
  std::string outerPrefix;
  // Decoding hands back a text of at most this many characters as it is: a reply the server
  // did not scramble, or a middle text without an inner layer.
  std::size_t innerMinimumLength = 0;
  std::size_t outerMinimumLength = 0;

  // Whether the constants make a transformation that decoding undoes: a printable ASCII
  // filler, strictly ascending insertions (equal ones could not be told apart on removal),
  // prefixes of 31 and 12 Base64 characters, and minimums that leave room for the removals
  // after the prefix.
  bool isUsable() const;
};

// The reversible transformation between a query text and the form field "p" of every request
// to the application server, and between a scrambled reply and its JSON text: two Base64
// layers, each with three fillers at fixed places and a fixed prefix in front. Texts are UTF-8.
// Stateless; any thread.
class BodyScrambler {
 public:
  // The scrambled form of a text. Ill-formed UTF-8 is carried as U+FFFD. The empty text stays
  // empty: it has no Base64 characters to put fillers between, and decoding gives it back.
  static std::string encode(std::string_view text, const ScramblerSettings& settings);

  // The text that encode() was given. A text of no more than the outer minimum length comes
  // back unchanged; one whose layers are not Base64 of UTF-8 gives nothing.
  //
  // Only a leading prefix is taken off each layer: a copy of it further inside a Base64 text
  // is part of the data, and deleting it there would corrupt the result.
  static std::optional<std::string> decode(std::string_view text, const ScramblerSettings& settings);
};
