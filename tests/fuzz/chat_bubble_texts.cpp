// Message texts as peers and the service send them, through the text bubble's reading of its
// markers and links: whatever the text, the shown text stays valid and every link lies within
// the measured text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/chat/cells/ChatBubbleText.h"
#include "platform/foundation/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!foundation::text::isValidUtf8(text)) return 0;
  for (const auto& bubble : {ChatBubbleText::ofMessageText(text), ChatBubbleText::ofCallText(text)}) {
    if (!foundation::text::isValidUtf8(bubble.shown.text())) std::abort();
    const std::size_t measured = foundation::text::utf16Length(bubble.measured);
    for (const auto& link : bubble.links) {
      if (link.range.length == 0 || link.range.location + link.range.length > measured) std::abort();
    }
    ui::AttributedString styled = bubble.shown;
    ui::TextAttributes underline;
    underline.underline = true;
    for (const auto& link : bubble.links) styled.addAttributes(underline, link.range);
    if (styled.text() != bubble.shown.text()) std::abort();
  }
  return 0;
}
