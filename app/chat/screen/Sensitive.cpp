/*
 * Normalises a typed text, compares it with keyword and expression lists, and turns the outcome
 * into one verdict. judgeSensitiveText drives it: listOf takes each list out of the configuration,
 * and the matchers normalise the text themselves and hand back the list entry that hit. Nothing is
 * kept between calls, so a verdict depends on the two arguments alone.
 */
#include "app/chat/screen/Sensitive.h"

#include <optional>

#include "platform/foundation/regex.h"
#include "platform/foundation/text.h"

std::string Sensitive::clearAndLower(std::string_view text) {
  const std::string lower = foundation::text::lowercase(text);
  std::string cleared;
  cleared.reserve(lower.size());
  // Going byte by byte is sound for UTF-8, where 0x20 and 0x0A never occur inside a longer
  // character. "A b\nC" becomes "abc"; tabs and carriage returns stay.
  for (char c : lower) {
    if (c != ' ' && c != '\n') cleared.push_back(c);
  }
  return cleared;
}

std::string Sensitive::canntSendSensitiveAndWords(std::string_view text, const std::vector<std::string>& words) {
  const std::string normalised = clearAndLower(text);
  for (const auto& word : words) {
    // An empty word would be found at position 0 of every text, so it is skipped.
    if (!word.empty() && normalised.find(word) != std::string::npos) return word;
  }
  return {};
}

std::string Sensitive::canSendSensitiveWordsAndWords(std::string_view text, const std::vector<std::string>& words) {
  return canntSendSensitiveAndWords(text, words);
}

std::string Sensitive::isCaontainsSregularAndWords(std::string_view text,
                                                   const std::vector<std::string>& expressions) {
  const std::string normalised = clearAndLower(text);
  for (const auto& expression : expressions) {
    if (expression.empty()) continue;
    const std::optional<foundation::Regex> regex = foundation::Regex::create(expression);
    // Partial hits do not count: "ab" misses "xaby", while "[0-9]{3}" hits "1 2 3", which is
    // normalised to "123".
    if (regex && regex->matchesWhole(normalised)) return expression;
  }
  return {};
}

namespace {

std::string trimmedOf(std::string_view text, std::string_view blanks) {
  const auto first = text.find_first_not_of(blanks);
  // Text made only of blanks ends here, which keeps npos out of the length below. For "  hi "
  // first is 2 and last is 3, so two characters are kept.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(blanks);
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::string Sensitive::stringClearWhiteAndEnter(std::string_view text) { return trimmedOf(text, " \t\n\r\v\f"); }

std::string Sensitive::trimSpacesAndTabs(std::string_view text) { return trimmedOf(text, " \t"); }

std::vector<std::string> Sensitive::listOf(const foundation::Value& configuration, std::string_view key) {
  std::vector<std::string> texts;
  const auto& list = foundation::get(configuration, key);
  if (!list.is_array()) return texts;
  for (const auto& item : list) texts.push_back(foundation::textOf(item));
  return texts;
}

SensitiveVerdict judgeSensitiveText(std::string_view text, const foundation::Value& configuration) {
  SensitiveVerdict verdict;
  verdict.blockedBy = Sensitive::canntSendSensitiveAndWords(text, Sensitive::listOf(configuration, "no_send_keywords"));
  // Expressions are tried only when no keyword hit, so a text matching both is reported under the
  // keyword.
  if (verdict.blockedBy.empty())
    verdict.blockedBy = Sensitive::isCaontainsSregularAndWords(text, Sensitive::listOf(configuration, "send_regex"));
  if (!verdict.blockedBy.empty()) return verdict;
  // Unlike the blocking pair, both of these searches run, so one text can carry a keyword hit and
  // an expression hit.
  verdict.reportedKeyword =
      Sensitive::canSendSensitiveWordsAndWords(text, Sensitive::listOf(configuration, "send_keywords"));
  verdict.reportedExpression =
      Sensitive::isCaontainsSregularAndWords(text, Sensitive::listOf(configuration, "send_regex_real"));
  return verdict;
}
