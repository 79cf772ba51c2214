#include "platform/ui/page_control.h"

#include <algorithm>

namespace ui {

void PageControl::setNumberOfPages(int pages) {
  numberOfPages_ = std::max(0, pages);
  setCurrentPage(currentPage_);
}

void PageControl::setCurrentPage(int page) { currentPage_ = std::clamp(page, 0, std::max(0, numberOfPages_ - 1)); }

}  // namespace ui
