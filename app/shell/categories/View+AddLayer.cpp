#include "app/shell/categories/View+AddLayer.h"

#include "platform/ui/view.h"

void ViewAddLayer::addlayerRadius(ui::View& view, double radius) {
  view.setClipsToBounds(true);
  view.layer().setCornerRadius(radius);
}

void ViewAddLayer::addborderColor(ui::View& view, ui::Color color, double width, double radius) {
  view.layer().setBorderColor(color);
  view.layer().setBorderWidth(width);
  addlayerRadius(view, radius);
}
