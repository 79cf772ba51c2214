#include "platform/ui/alert_view.h"

#include <algorithm>

namespace ui {
namespace {

// The alerts on screen; the system owns them while they are up.
std::vector<std::shared_ptr<AlertView>>& shownAlerts() {
  static std::vector<std::shared_ptr<AlertView>> alerts;
  return alerts;
}

}  // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
  if (!cancelButtonTitle.empty()) {
    buttons_.push_back(std::move(cancelButtonTitle));
    cancelIndex_ = 0;
  }
  for (auto& other : otherButtonTitles) buttons_.push_back(std::move(other));
}

int AlertView::addButton(std::string title) {
  buttons_.push_back(std::move(title));
  return numberOfButtons() - 1;
}

std::string AlertView::buttonTitle(int index) const {
  return index >= 0 && index < numberOfButtons() ? buttons_[static_cast<size_t>(index)] : std::string();
}

int AlertView::buttonIndex(std::string_view title) const {
  auto at = std::find(buttons_.begin(), buttons_.end(), title);
  return at == buttons_.end() ? -1 : static_cast<int>(at - buttons_.begin());
}

void AlertView::show() {
  if (visible_) return;
  visible_ = true;
  shownAlerts().push_back(self<AlertView>());
}

void AlertView::dismiss(int buttonIndex, bool) {
  if (!visible_) return;
  auto keepAlive = self<AlertView>();
  if (auto delegate = delegate_.lock()) delegate->willDismiss(*this, buttonIndex);
  visible_ = false;
  std::erase(shownAlerts(), keepAlive);
  if (auto delegate = delegate_.lock()) delegate->didDismiss(*this, buttonIndex);
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() { return shownAlerts(); }

void AlertView::resetForTest() {
  auto alerts = std::move(shownAlerts());
  shownAlerts().clear();
  for (const auto& alert : alerts) alert->visible_ = false;
}

void AlertView::simulateClick(int buttonIndex) {
  if (!visible_) return;
  auto keepAlive = self<AlertView>();
  if (auto delegate = delegate_.lock()) delegate->clickedButton(*this, buttonIndex);
  dismiss(buttonIndex, true);
}

}  // namespace ui
