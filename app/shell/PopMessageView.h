#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/view.h"

// The launch popup: a picture card over the whole screen, configured remotely. So far only
// the entry the app delegate calls; the decision and the card come with the popup itself.
// Main thread only.
class PopMessageView : public ui::View {
  FOUNDATION_CLASS(PopMessageView)

 public:
  // Decides and, when due, builds the popup; `clicked` gets the link of a tapped picture.
  // Returns the popup, or null when none is shown (always, for now).
  static std::shared_ptr<PopMessageView> PopViewClicked(std::function<void(const std::string& link)> clicked);
};
