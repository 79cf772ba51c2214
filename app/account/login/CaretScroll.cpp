/*
 * Converts the caret into the scroll view's coordinates first, because both the test and the
 * scroll work in those.
 */
#include "app/account/login/CaretScroll.h"

#include "platform/ui/scroll_view.h"

namespace caret_scroll {

bool rectVisible(const ui::ScrollView& scroll, const ui::Rect& rect) {
  const ui::EdgeInsets inset = scroll.contentInset();
  const ui::Point offset = scroll.contentOffset();
  // With offset 0, a height of 480 and a bottom inset of 226, y 0 to 254 counts as visible.
  const ui::Rect visible{offset.x + inset.left, offset.y + inset.top,
                         scroll.bounds().width() - inset.left - inset.right,
                         scroll.bounds().height() - inset.top - inset.bottom};
  return visible.contains(rect);
}

void scrollToCaret(ui::ScrollView& scroll, const ui::View& editor, ui::Rect caret, double roomBelow) {
  ui::Rect target = editor.convertRectTo(caret, &scroll);
  if (rectVisible(scroll, target)) return;
  // Added only after the test, so a caret that shows whole but lacks this room moves nothing.
  target.size.height += roomBelow;
  scroll.scrollRectToVisible(target, true);
}

}  // namespace caret_scroll
