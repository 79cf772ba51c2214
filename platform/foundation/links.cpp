#include "platform/foundation/links.h"

#include <optional>

#include "platform/foundation/regex.h"

namespace foundation::text {

namespace {

// Scheme and host letters in either case, spelt out: a case-insensitive match would also take
// letters whose case folds to ASCII ones (the Kelvin sign to k, the long s to s) into an address.
const std::optional<Regex>& webAddressPattern() {
  static const auto pattern =
      Regex::create("(?:[Hh][Tt][Tt][Pp][Ss]?://|[Ww][Ww][Ww]\\.)[A-Za-z0-9\\-._~:/?#@!$&'*+,;=%]+");
  return pattern;
}

bool endsSentence(char c) { return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == '\''; }

}  // namespace

std::vector<Link> detectLinks(std::string_view text) {
  std::vector<Link> links;
  const auto& pattern = webAddressPattern();
  if (!pattern) return links;
  for (Range range : pattern->findAll(text)) {
    std::string address = utf16Substr(text, range.location, range.length);
    while (!address.empty() && endsSentence(address.back())) address.pop_back();
    range.length = utf16Length(address);
    const bool bare = lowercase(address.substr(0, 4)) == "www.";
    if (bare && address.size() == 4) continue;
    if (!bare && address.find("://") + 3 == address.size()) continue;
    links.push_back({range, bare ? "http://" + address : address});
  }
  return links;
}

}  // namespace foundation::text
