#pragma once

#include <string>

class GiftMD;
class GuardItems;
class GuardMD;

// What a guard panel says, from what it is about and who looks at it.
struct GuardPanelTexts {
  std::string pill;
  // Sets the detail label's height; shown unless `shownDetail` is set.
  std::string plainDetail;
  // Marked up with "<red>" tags; empty when the plain detail shows.
  std::string shownDetail;
  std::string upper;
  // Empty on the guard panel.
  std::string middle;
  std::string lower;
  // The panel is about the viewer: only the lower button, "知道了".
  bool owner = false;

  // The viewed user's guard, from the guard-gift answer completed with the guard and the
  // user's id.
  static GuardPanelTexts forGuard(const GiftMD& gifts, const std::string& viewerID);
  // The viewed user's guard angels (none before the list answered) and the one shown.
  static GuardPanelTexts forAngel(const GuardMD* angels, const GuardItems* shown, const std::string& viewerID);
};
