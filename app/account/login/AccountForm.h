#pragma once

#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_field.h"

// The pieces the login and registration forms are laid out from. Main thread only.
namespace account_form {

inline constexpr double kLeft = 30;
inline constexpr double kWidth = 260;
inline constexpr double kFieldHeight = 40;
// The app's rose, of buttons and links.
inline ui::Color rose() { return ui::Color::hex("fe4a7a"); }

// A borderless 15-pt field with that placeholder.
std::shared_ptr<ui::TextField> field(ui::Rect frame, const std::string& placeholder);
// The line along the bottom of the field's row of the form, across the button beside it if any:
// it shows where to type.
std::shared_ptr<ui::ImageView> underline(const ui::TextField& field);
// A 15-pt button with that title in that colour.
std::shared_ptr<ui::Button> button(ui::Rect frame, const std::string& title, ui::Color color);

}  // namespace account_form
