/*
 * Keeps a sheet's buttons in one list and tracks which sheets are up. A sheet counts as visible
 * while its weak link to the host view holds, so hiding it just drops that link. A shared list of
 * weak references, in order of showing, lets visibleSheets() find them without owning them.
 */
#include "platform/ui/action_sheet.h"

#include <algorithm>

namespace ui {
namespace {

// The sheets shown, whether still up or not; their owners keep them.
std::vector<std::weak_ptr<ActionSheet>>& shownSheets() {
  static std::vector<std::weak_ptr<ActionSheet>> sheets;
  return sheets;
}

}  // namespace

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::string cancelButtonTitle, std::string destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
  // Indices follow the order of adding: with "Delete", two others and "Cancel", they are 0, 1 and
  // 2, and 3. Empty titles add no button and leave the index at -1.
  if (!destructiveButtonTitle.empty()) {
    destructiveIndex_ = 0;
    buttons_.push_back(std::move(destructiveButtonTitle));
  }
  for (auto& other : otherButtonTitles) buttons_.push_back(std::move(other));
  if (!cancelButtonTitle.empty()) {
    cancelIndex_ = numberOfButtons();
    buttons_.push_back(std::move(cancelButtonTitle));
  }
}

std::string ActionSheet::buttonTitle(int index) const {
  return index >= 0 && index < numberOfButtons() ? buttons_[static_cast<size_t>(index)] : std::string();
}

int ActionSheet::buttonIndex(std::string_view title) const {
  auto at = std::find(buttons_.begin(), buttons_.end(), title);
  // With equal titles the first one's index is returned.
  return at == buttons_.end() ? -1 : static_cast<int>(at - buttons_.begin());
}

void ActionSheet::showInView(View& view) {
  if (isVisible()) return;
  host_ = view.self<View>();
  auto& sheets = shownSheets();
  // Drops dead entries and this sheet's old one, so showing it again puts it last, on top.
  std::erase_if(sheets, [this](const std::weak_ptr<ActionSheet>& sheet) {
    const auto shown = sheet.lock();
    return !shown || shown.get() == this;
  });
  sheets.push_back(self<ActionSheet>());
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() {
  std::vector<std::shared_ptr<ActionSheet>> visible;
  for (const auto& weak : shownSheets()) {
    if (auto sheet = weak.lock(); sheet && sheet->isVisible()) visible.push_back(std::move(sheet));
  }
  return visible;
}

void ActionSheet::hide() { host_.reset(); }

void ActionSheet::simulateClick(int buttonIndex) {
  if (!isVisible()) return;
  // The delegate may release the sheet's owner during the callbacks.
  auto keepAlive = self<ActionSheet>();
  if (auto delegate = delegate_.lock()) delegate->clickedButton(*this, buttonIndex);
  hide();
  // Locked afresh, as the delegate may have gone during the first call.
  if (auto delegate = delegate_.lock()) delegate->didDismiss(*this, buttonIndex);
}

}  // namespace ui
