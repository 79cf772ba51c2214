/*
 * Builds the common parts of the house popups and moves them in and out. A caller first presents
 * the popup, then adds a container to it and fills that with title, box and close button; close()
 * later takes the container and popup away.
 */
#include "app/house/HousePopup.h"

#include "platform/ui/application.h"
#include "platform/ui/font.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace house_popup {

std::shared_ptr<ui::View> presentView(std::shared_ptr<ui::View> popup, int tag) {
  auto window = ui::Application::shared().keyWindow();
  if (!window) return nullptr;
  // The old popup goes before the new one gets the tag, so the lookup cannot find the new one.
  if (auto old = window->viewWithTag(tag)) old->removeFromSuperview();
  popup->setFrame(window->bounds());
  window->addSubview(popup);
  window->bringSubviewToFront(popup.get());
  popup->setTag(tag);
  return popup;
}

void dim(ui::View& popup) { popup.setBackgroundColor(ui::Color::white(0.2, 0.618)); }

std::shared_ptr<ui::View> container(ui::View& popup, ui::Rect frame) {
  auto bottom = foundation::make<ui::View>(frame);
  bottom->setBackgroundColor(ui::Color::clear());
  popup.addSubview(bottom);
  return bottom;
}

double addTitle(ui::View& bottom, const std::string& title) {
  return addTitle(bottom, title, ui::Screen::main().bounds().width(), ui::Font::named("Helvetica-Bold", 20));
}

double addTitle(ui::View& bottom, const std::string& title, double width, const ui::Font& font) {
  auto picture = foundation::make<ui::ImageView>();
  picture->setImage(ui::Image::named("house_title_bg"));
  const ui::Size size = picture->image() ? picture->image()->size() : ui::Size{};
  // Centres the picture: a width of 320 and a picture 200 wide give x = 60. A missing picture
  // leaves a zero size, and 0 is returned.
  picture->setFrame({(width - size.width) / 2, 0, size.width, size.height});
  bottom.addSubview(picture);
  auto label = foundation::make<ui::Label>(picture->frame());
  label->setText(title);
  label->setFont(font);
  label->setTextColor(ui::Color::white());
  label->setTextAlignment(ui::TextAlignment::Center);
  bottom.addSubview(label);
  return size.height;
}

std::shared_ptr<ui::View> addBox(ui::View& bottom, ui::Rect frame, ui::Color color) {
  auto box = foundation::make<ui::View>(frame);
  box->setBackgroundColor(color);
  box->layer().setBorderColor(ui::Color::white());
  box->layer().setBorderWidth(4.4);
  box->layer().setCornerRadius(6.8);
  bottom.addSubview(box);
  // Sent to the back so that a title added earlier still lies over the box.
  bottom.sendSubviewToBack(box.get());
  return box;
}

std::shared_ptr<ui::Button> addCloseButton(ui::View& bottom, const ui::View& box) {
  // With a right edge of 300 and a top of 50 the button starts at (280, 30), so its centre is the
  // corner. The box must lie directly in `bottom`, as its frame is used unconverted.
  auto button = foundation::make<ui::Button>(ui::Rect{box.frame().maxX() - 20, box.frame().minY() - 20, 40, 40});
  button->setImage(ui::Image::named("close_house_pic"));
  bottom.addSubview(button);
  return button;
}

void close(const std::shared_ptr<ui::View>& popup, std::shared_ptr<ui::View>& bottom, ui::Rect away,
           std::function<void()> after) {
  std::weak_ptr<ui::View> weak = popup;
  auto moving = bottom;
  ui::View::animate(
      kAnimationDuration,
      [weak, moving, away] {
        if (moving) moving->setFrame(away);
        if (auto shown = weak.lock()) shown->setAlpha(0);
      },
      [weak, moving, &bottom, after = std::move(after)](bool) {
        auto shown = weak.lock();
        if (!shown) return;
        shown->setAlpha(0);
        if (moving) moving->removeFromSuperview();
        // A container put into `bottom` during the animation is kept.
        if (bottom == moving) bottom.reset();
        shown->removeFromSuperview();
        if (after) after();
      });
}

}  // namespace house_popup
