#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/links.h"
#include "platform/ui/attributed_string.h"

// What a text bubble shows for a message text: system markers become a red "view" tail, the
// missed-call wording is replaced, and web links are found. The message's own words are always
// plain text: nothing in them is read as markup.
struct ChatBubbleText {
  ui::AttributedString shown;
  std::string measured;  // the text the bubble is sized by
  // Found in the text before the tail is added; a range may reach past the end of `shown`.
  std::vector<foundation::text::Link> links;

  static ChatBubbleText ofMessageText(std::string_view text);
  // Call records: no markers, only the wording.
  static ChatBubbleText ofCallText(std::string_view text);
  static std::string replaceMissedCallWording(std::string_view text);
};
