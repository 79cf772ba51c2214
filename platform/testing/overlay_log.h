#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace testkit {

// Every view put directly on a window other than a screen's view: toasts, HUDs, panels and
// banners, with when they came and went (clock time) and what they showed.
class OverlayLog {
 public:
  struct Entry {
    std::weak_ptr<ui::View> view;
    std::string className;
    int tag = 0;
    double addedAt = 0;
    std::optional<double> removedAt;
    std::vector<std::string> textsWhenRemoved;

    bool onScreen() const { return !removedAt.has_value(); }
    // The texts it shows now, or showed when it was taken off.
    std::vector<std::string> texts() const;
  };

  void added(ui::View& view, double time);
  void removed(ui::View& view, double time);

  const std::vector<Entry>& entries() const { return entries_; }
  // An overlay on screen now shows exactly this text.
  bool showing(const std::string& text) const;
  // Some overlay showed it at some time (on screen or since taken off).
  bool everShowed(const std::string& text) const;
  // Overlays on screen now.
  size_t onScreenCount() const;
  // The overlay with that tag on screen now, or null.
  std::shared_ptr<ui::View> withTag(int tag) const;
  void clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace testkit
