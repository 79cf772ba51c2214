/*
 * Looks up a bubble picture and makes it stretchable, passing a missing one on as null.
 */
#include "app/chat/cells/ChatCellImages.h"

#include "platform/ui/image.h"

std::shared_ptr<ui::Image> ChatCellImages::bubbleBackground(std::string_view name) {
  auto image = ui::Image::named(name);
  return image ? image->stretchable(kBubbleCap, kBubbleCap) : nullptr;
}
