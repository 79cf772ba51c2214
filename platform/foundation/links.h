#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/text.h"

namespace foundation::text {

// A web address found in a text: its stretch in UTF-16 units and the URL it opens.
struct Link {
  Range range;
  std::string url;
};

// The web addresses in a text, left to right: "http://", "https://" and "www." forms (the last
// open as "http://..."). Punctuation that ends a sentence is not part of an address.
std::vector<Link> detectLinks(std::string_view text);

}  // namespace foundation::text
