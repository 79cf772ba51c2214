#include "platform/ui/bar_button_item.h"

#include "platform/ui/control.h"

namespace ui {

void BarButtonItem::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (auto* control = dynamic_cast<Control*>(customView_.get())) control->setEnabled(enabled);
  changed();
}

}  // namespace ui
