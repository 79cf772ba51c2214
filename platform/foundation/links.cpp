#include "platform/foundation/links.h"

#include <optional>

#include "platform/foundation/regex.h"

namespace foundation::text {

namespace {

const std::optional<Regex>& webAddressPattern() {
  static const auto pattern = Regex::create(
      "(?:https?://|www\\.)[A-Za-z0-9\\-._~:/?#@!$&'*+,;=%]+", Regex::Options::CaseInsensitive);
  return pattern;
}

bool endsSentence(char c) { return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == '\''; }

}  // namespace

std::vector<Link> detectLinks(std::string_view text) {
  std::vector<Link> links;
  const auto& pattern = webAddressPattern();
  if (!pattern) return links;
  for (Range range : pattern->findAll(text)) {
    // Every unit of the address is ASCII, so its UTF-16 length is its byte length.
    std::string address = utf16Substr(text, range.location, range.length);
    while (!address.empty() && endsSentence(address.back())) address.pop_back();
    range.length = address.size();
    const bool bare = lowercase(address.substr(0, 4)) == "www.";
    if (bare && address.size() == 4) continue;
    if (!bare && address.find("://") + 3 == address.size()) continue;
    links.push_back({range, bare ? "http://" + address : address});
  }
  return links;
}

}  // namespace foundation::text
