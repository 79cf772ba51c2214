#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/value.h"

// The app's sensitive-word filter over typed chat texts. The lists come from the application
// server; keywords are literal and case-sensitive against the normalised text (lower case,
// without spaces and line feeds), expressions must cover the whole normalised text. Any thread.
struct Sensitive {
  // The text in lower case, then without spaces (U+0020) and line feeds.
  static std::string clearAndLower(std::string_view text);
  // The first non-empty keyword, in list order, found in the normalised text; else "".
  static std::string canntSendSensitiveAndWords(std::string_view text, const std::vector<std::string>& words);
  static std::string canSendSensitiveWordsAndWords(std::string_view text, const std::vector<std::string>& words);
  // The first non-empty expression, in list order, that covers the whole normalised text; else
  // "". An expression that does not compile, or whose match runs past the regex work limit,
  // counts as no match.
  static std::string isCaontainsSregularAndWords(std::string_view text, const std::vector<std::string>& expressions);
  // Whitespace and line breaks trimmed at both ends.
  static std::string stringClearWhiteAndEnter(std::string_view text);
  // Spaces and tabs trimmed at both ends (line breaks stay): what a typed text goes out as.
  static std::string trimSpacesAndTabs(std::string_view text);
  // The texts of one list of the configuration; missing or not a list gives none.
  static std::vector<std::string> listOf(const foundation::Value& configuration, std::string_view key);
};

// What the filter decided for one typed text.
struct SensitiveVerdict {
  // Kept back (a virtual message) with this blocking keyword or expression; "" lets it go.
  std::string blockedBy;
  // Report-only hits of a text that goes out, keyword first.
  std::string reportedKeyword;
  std::string reportedExpression;
};

// The whole filter over the configuration's four lists ("no_send_keywords", "send_regex",
// "send_keywords", "send_regex_real"); a blocked text is not searched for report-only hits.
SensitiveVerdict judgeSensitiveText(std::string_view text, const foundation::Value& configuration);
