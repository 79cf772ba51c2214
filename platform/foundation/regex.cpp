#include "platform/foundation/regex.h"

#include <unicode/parseerr.h>
#include <unicode/regex.h>

#include <string>

#include "platform/base/log.h"
#include "platform/foundation/icu_support.h"

namespace foundation {
namespace {

// Some of the app's patterns nest quantifiers ("[a-z0-9]+([._\-]*[a-z0-9])*") and backtrack
// exponentially on a long near-miss, which a user can type. A match that runs past this
// budget (ICU steps, a few milliseconds' worth each) counts as no match instead of freezing
// the calling thread.
constexpr int32_t kMatchTimeLimit = 300;

std::unique_ptr<icu::RegexMatcher> makeMatcher(const icu::RegexPattern& pattern,
                                               const icu::UnicodeString& input) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
  if (U_SUCCESS(status)) matcher->setTimeLimit(kMatchTimeLimit, status);
  if (icu_support::failed(status, "regex matcher")) return nullptr;
  return matcher;
}

}  // namespace

std::optional<Regex> Regex::create(std::string_view pattern, Options options) {
  const uint32_t flags = options == Options::CaseInsensitive ? UREGEX_CASE_INSENSITIVE : 0;
  UParseError where{};
  UErrorCode status = U_ZERO_ERROR;
  std::shared_ptr<const icu::RegexPattern> compiled(
      icu::RegexPattern::compile(icu_support::toUnicode(pattern), flags, where, status));
  if (U_FAILURE(status) || !compiled) {
    logf("regex \"%.*s\" does not compile at offset %d: %s", static_cast<int>(pattern.size()),
         pattern.data(), where.offset, u_errorName(status));
    return std::nullopt;
  }
  return Regex(std::move(compiled));
}

bool Regex::matchesWhole(std::string_view text) const {
  // The matcher keeps a reference to its input: `input` must outlive it.
  const icu::UnicodeString input = icu_support::toUnicode(text);
  std::unique_ptr<icu::RegexMatcher> matcher = makeMatcher(*pattern_, input);
  if (!matcher) return false;
  UErrorCode status = U_ZERO_ERROR;
  const bool matched = matcher->matches(status);
  return !icu_support::failed(status, "regex match") && matched;
}

std::vector<text::Range> Regex::findAll(std::string_view text) const {
  std::vector<text::Range> found;
  const icu::UnicodeString input = icu_support::toUnicode(text);
  std::unique_ptr<icu::RegexMatcher> matcher = makeMatcher(*pattern_, input);
  if (!matcher) return found;
  UErrorCode status = U_ZERO_ERROR;
  // find() steps past an empty match by itself, so this loop always ends.
  while (matcher->find(status) && U_SUCCESS(status)) {
    const int32_t start = matcher->start(status);
    const int32_t end = matcher->end(status);
    if (U_FAILURE(status)) break;
    found.push_back({static_cast<size_t>(start), static_cast<size_t>(end - start)});
  }
  icu_support::failed(status, "regex find");
  return found;
}

}  // namespace foundation
