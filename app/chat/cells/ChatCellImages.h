#pragma once

#include <memory>
#include <string_view>

namespace ui {
class Image;
}  // namespace ui

// Pictures shared by the chat's bubble rows.
struct ChatCellImages {
  static constexpr double kBubbleCap = 33;
  // A bubble background by name, stretching at its 33-point caps; null when the app lacks it.
  static std::shared_ptr<ui::Image> bubbleBackground(std::string_view name);
};
