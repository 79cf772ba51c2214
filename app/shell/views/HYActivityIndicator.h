#pragma once

#include "platform/ui/view.h"

// The app-wide blocking spinner: one large spinner in a clear cover over a host view, started
// before an application-server request and stopped when it is answered. With the usual start
// the cover takes every touch inside the host, so the screen waits for the answer. There is
// one spinner at a time: a second start moves it to the new host and one stop ends it.
// Class-level state only; main thread only.
class HYActivityIndicator {
 public:
  static constexpr double kSpinnerSide = 160;

  // Touches do not reach the host while the spinner runs.
  static void startActivityAnimation(ui::View& host);
  // `userInteractionEnable`: whether touches may still reach the host.
  static void startActivityAnimation(ui::View& host, bool userInteractionEnable);
  // Removes the spinner and its cover; nothing when none runs.
  static void stopActivityAnimation();
  // Whether the spinner is inside a view.
  static bool isAnimating();
};
