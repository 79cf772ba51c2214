#pragma once

#include "platform/ui/color.h"
#include "platform/ui/control.h"

namespace ui {

// A row of dots, one per page, the current one in its own colour. Main thread only.
class PageControl : public Control {
  FOUNDATION_CLASS(PageControl)

 public:
  using Control::Control;

  int numberOfPages() const { return numberOfPages_; }
  // Keeps the current page within the pages.
  void setNumberOfPages(int pages);
  int currentPage() const { return currentPage_; }
  // Clamped to the pages (0 without pages).
  void setCurrentPage(int page);
  Color pageIndicatorTintColor() const { return pageColor_; }
  void setPageIndicatorTintColor(Color color) { pageColor_ = color; }
  Color currentPageIndicatorTintColor() const { return currentColor_; }
  void setCurrentPageIndicatorTintColor(Color color) { currentColor_ = color; }

 private:
  int numberOfPages_ = 0;
  int currentPage_ = 0;
  Color pageColor_ = Color::white(1, 0.2);
  Color currentColor_ = Color::white();
};

}  // namespace ui
