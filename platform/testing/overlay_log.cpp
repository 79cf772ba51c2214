#include "platform/testing/overlay_log.h"

#include <algorithm>

#include "platform/testing/find.h"

namespace testkit {

std::vector<std::string> OverlayLog::Entry::texts() const {
  if (!onScreen()) return textsWhenRemoved;
  auto shown = view.lock();
  return shown ? textsIn(*shown) : std::vector<std::string>{};
}

void OverlayLog::added(ui::View& view, double time) {
  entries_.push_back({view.weakSelf<ui::View>(), view.className(), view.tag(), time, std::nullopt, {}});
}

void OverlayLog::removed(ui::View& view, double time) {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->onScreen() && it->view.lock().get() == &view) {
      it->removedAt = time;
      it->textsWhenRemoved = textsIn(view, true);
      return;
    }
  }
}

bool OverlayLog::showing(const std::string& text) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    if (!entry.onScreen()) return false;
    const auto texts = entry.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  });
}

bool OverlayLog::everShowed(const std::string& text) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    const auto texts = entry.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  });
}

size_t OverlayLog::onScreenCount() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.onScreen(); }));
}

std::shared_ptr<ui::View> OverlayLog::withTag(int tag) const {
  for (const auto& entry : entries_) {
    if (!entry.onScreen()) continue;
    auto view = entry.view.lock();
    if (view && view->tag() == tag) return view;
  }
  return nullptr;
}

}  // namespace testkit
