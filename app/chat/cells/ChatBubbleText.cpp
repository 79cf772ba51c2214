/*
 * Turns a message text into what a bubble draws, the string it is measured by and the links in it.
 * ofMessageText first derives a plain text from the markers, finds links in that, then picks one
 * of three forms: user card, view-tailed text or plain text. ofCallText skips the markers and only
 * swaps the missed-call wording.
 */
#include "app/chat/cells/ChatBubbleText.h"

#include "platform/foundation/text.h"
#include "platform/ui/color.h"

namespace {

constexpr std::string_view kInviteListMarker = "[InviteList]";
constexpr std::string_view kHouseMarker = "[bf]";
constexpr std::string_view kUserMarker = "[u]";
constexpr std::string_view kViewTail = "查看>";

ui::AttributedString redText(std::string text) {
  ui::TextAttributes red;
  red.color = ui::Color::red();
  return ui::AttributedString(std::move(text), red);
}

// The size check must come first: without it the subtraction would wrap around for a text shorter
// than the tail.
bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

// The new wording does not contain the old one, so running this twice on a text changes nothing
// more.
std::string ChatBubbleText::replaceMissedCallWording(std::string_view text) {
  return foundation::text::replaceAll(text, "未接音频呼叫", "有一个未接来电");
}

ChatBubbleText ChatBubbleText::ofMessageText(std::string_view text) {
  namespace t = foundation::text;
  std::string plain = t::replaceAll(text, kInviteListMarker, "");
  const auto housePieces = t::split(text, kHouseMarker);
  // Three pieces mean exactly two markers. "A[bf]B[bf]C" keeps only "A" as the plain text and gets
  // the red tail; with one marker or three the text is left whole.
  const bool house = housePieces.size() == 3;
  if (house) plain = housePieces[0];
  plain = replaceMissedCallWording(plain);

  ChatBubbleText result;
  result.links = t::detectLinks(plain);
  const auto userPieces = t::split(text, kUserMarker);
  // Tested before the house and invite cases, so it wins when a text carries both kinds.
  // "a[u]b[u]c" shows as "a[b]c" with a red "b", followed by the red tail.
  if (userPieces.size() == 3) {
    result.shown = ui::AttributedString(userPieces[0] + "[");
    result.shown.append(redText(userPieces[1]));
    result.shown.append(ui::AttributedString("]" + userPieces[2]));
    result.shown.append(redText(std::string(kViewTail)));
    result.measured = plain + std::string(kViewTail);
  } else if (house || endsWith(text, kInviteListMarker)) {
    result.shown = ui::AttributedString(plain);
    result.shown.append(redText(std::string(kViewTail)));
    result.measured = plain + std::string(kViewTail);
  } else {
    result.shown = ui::AttributedString(plain);
    result.measured = plain;
  }
  return result;
}

ChatBubbleText ChatBubbleText::ofCallText(std::string_view text) {
  ChatBubbleText result;
  result.measured = replaceMissedCallWording(text);
  result.shown = ui::AttributedString(result.measured);
  result.links = foundation::text::detectLinks(result.measured);
  return result;
}
