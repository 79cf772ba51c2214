#include "app/shell/PopMessageView.h"

std::shared_ptr<PopMessageView> PopMessageView::PopViewClicked(std::function<void(const std::string&)>) {
  return nullptr;
}
