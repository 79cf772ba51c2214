#pragma once

#include <unicode/uversion.h>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/foundation/text.h"

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace foundation {

// A compiled ICU regular expression (look-ahead, Unicode ranges such as "[一-龥]", \d, \D).
// Compile a pattern once and keep it; a Regex is immutable, cheap to copy and may be used
// from several threads at once, each call matching with a matcher of its own. A match that
// backtracks without end on some input is cut off after a bounded amount of work and
// counts as no match.
class Regex {
 public:
  enum class Options { None, CaseInsensitive };

  // std::nullopt when the pattern does not compile (the reason is logged).
  static std::optional<Regex> create(std::string_view pattern, Options options = Options::None);

  // The pattern must cover the whole text, as a predicate's MATCHES does.
  bool matchesWhole(std::string_view text) const;
  // Every non-overlapping match, left to right, in UTF-16 units.
  std::vector<text::Range> findAll(std::string_view text) const;

 private:
  explicit Regex(std::shared_ptr<const icu::RegexPattern> pattern) : pattern_(std::move(pattern)) {}

  std::shared_ptr<const icu::RegexPattern> pattern_;
};

}  // namespace foundation
