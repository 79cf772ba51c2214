#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/testing/screen_script.h"

// What the command line asks of a run of the app (scripts/run):
//
//   velqo [--check] [--print-screen] [--png FILE] [--demo] [--user ID] [--tab N]
//         [--actions FILE] [--patience S] [ACTION...]
//
// --check: only read the rest and exit, 0 when it is understood (scripts/run asks this before
//   it starts servers or makes a sandbox).
// --print-screen: once the actions are done, print the screen as an indented tree (class,
//   frame, texts, images) and terminate, as the user quitting would.
// --png FILE: likewise, and write a picture of that screen to FILE (PNG, at the screen's scale).
// --demo: start signed in as a demo account (--user ID picks which; 10001 by default).
// --tab N: before anything else, select the main tab bar's tab N (0 the first; 1 messages).
// --actions FILE: actions to take, one a line; ACTION words on the command line follow them
//   (testkit::ScreenAction tells the words: tap:TEXT, row:N, type:TEXT, back, wait:S, ...).
// --patience S: how long an action waits for the screen to offer what it needs (20 s).
// Without any of these the app just runs.
struct AppRun {
  bool checkOnly = false;
  bool print = false;
  std::string pngPath;
  bool demo = false;
  std::string user;
  int tab = -1;
  double patience = 20;
  std::vector<testkit::ScreenAction> actions;

  // Nothing when the arguments are not understood; `error` then says why. A --user must name a
  // demo account, and a --tab one of the tabs of the bundle's tab list (when it has one).
  static std::optional<AppRun> read(int argc, char** argv, std::string& error);

  // True when the run drives the screen and ends on its own.
  bool drivesScreen() const { return print || !pngPath.empty() || !actions.empty(); }

  // Makes the app's requests countable, so that showing a screen can wait for their answers.
  // Call before the application starts.
  void prepare();
  // Once the app is active: selects the tab, runs the actions, prints and writes the picture,
  // then terminates the app. `status` becomes 1 when an action or the picture failed.
  void start(int& status);
};
