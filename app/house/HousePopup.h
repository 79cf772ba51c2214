#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/view.h"

// What the house popups (sign-in panel, style chooser, invite popup) share: they lie over the
// whole key window under a fixed tag, dim it, carry a moving container with the title picture
// "house_title_bg", a titled box framed in white and a close button on the box's top-right
// corner, and slide away when closed. Main thread only.
namespace house_popup {

// Removes any view with the tag from the key window and puts a new popup of the window's size
// in front under that tag; null without a key window.
template <class Popup>
std::shared_ptr<Popup> present(int tag);
std::shared_ptr<ui::View> presentView(std::shared_ptr<ui::View> popup, int tag);

// White 0.2 at alpha 0.618.
void dim(ui::View& popup);
// A clear container at `frame`, added to the popup.
std::shared_ptr<ui::View> container(ui::View& popup, ui::Rect frame);
// The title picture centred at the container's top and the title over it, in white
// "Helvetica-Bold" 20; returns the picture's height.
double addTitle(ui::View& bottom, const std::string& title);
// The same centred in `width` and in `font`.
double addTitle(ui::View& bottom, const std::string& title, double width, const ui::Font& font);
// The box behind the title: the colour, a white border of 4.4, corners of 6.8.
std::shared_ptr<ui::View> addBox(ui::View& bottom, ui::Rect frame, ui::Color color);
// The 40 x 40 close button 20 points left of the box's right edge and 20 above its top.
std::shared_ptr<ui::Button> addCloseButton(ui::View& bottom, const ui::View& box);
// Slides the container to `away` and fades the popup in 0.25 s; then drops the container and
// the popup and runs `after`.
void close(const std::shared_ptr<ui::View>& popup, std::shared_ptr<ui::View>& bottom, ui::Rect away,
           std::function<void()> after = {});

inline constexpr double kAnimationDuration = 0.25;

template <class Popup>
std::shared_ptr<Popup> present(int tag) {
  return std::static_pointer_cast<Popup>(presentView(foundation::make<Popup>(), tag));
}

}  // namespace house_popup
