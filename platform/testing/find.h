#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace testkit {

// A test of one view, with words for failure messages. Join them with &&.
struct Matcher {
  std::function<bool(const ui::View&)> test;
  std::string description;

  bool operator()(const ui::View& view) const { return !test || test(view); }
};

Matcher operator&&(Matcher a, Matcher b);

Matcher anything();
Matcher byTag(int tag);
// A label's text, a button's current title, a text field's or text view's text or (while it
// is empty) placeholder.
Matcher byText(std::string text);
Matcher byClassName(std::string name);
template <class T>
Matcher byClass() {
  return {[](const ui::View& view) { return dynamic_cast<const T*>(&view) != nullptr; },
          std::string("class ") + T::staticClassName()};
}
Matcher byAccessibilityId(std::string id);
// An image view's current image or a button's current image or background, by its name.
Matcher byImage(std::string name);
// A view that lies, at least in part, inside its window and inside every view around it that
// clips, where textsOnScreen finds texts: a field parked below the window's bottom edge, or
// scrolled out of its list's bounds, is out of sight.
Matcher inSight();

enum class Visibility { VisibleOnly, All };

// Depth-first from `root` (the root included); hidden or fully transparent subtrees are
// skipped unless Visibility::All.
std::vector<std::shared_ptr<ui::View>> findAllIn(ui::View& root, const Matcher& matcher,
                                                 Visibility visibility = Visibility::VisibleOnly);

enum class TextsIn { Typed, WithPlaceholders };

// The texts a view shows: labels, the text of fields (dots where the entry is secure) and text
// views, segment titles (visible views only); with TextsIn::WithPlaceholders also the
// placeholders of empty fields and text views. With `rootShown` the root counts as shown
// whatever its own alpha and hidden flag say (an overlay taken off after fading out still
// tells what it showed). Labels count with their whole texts, as the app set them.
std::vector<std::string> textsIn(const ui::View& root, bool rootShown = false, TextsIn which = TextsIn::Typed);
// Of those texts, the ones a person can see in `window`: of views that lie, at least in part,
// inside the window and inside every view around them that clips (a panel parked below the
// window's bottom edge shows none); of a label, what its bounds show of its text. In reading
// order: top to bottom, and left to right along a line.
std::vector<std::string> textsOnScreen(const ui::View& window, TextsIn which = TextsIn::Typed);

}  // namespace testkit
