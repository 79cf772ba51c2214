#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"

namespace ui {
class View;
}  // namespace ui

// A script of what a person does on the screen, run on the app as it runs: the app's run
// command takes these actions after launch and carries them out one by one through the same
// driver the screen tests use (testkit's find, tap, type and scroll).
namespace testkit {

// One action, as a script writes it:
//   tap:TEXT    taps the view showing TEXT (a label, a button title, a field's or text view's
//               text or placeholder), else the view whose accessibility label is TEXT, else
//               the view showing the image named TEXT; the segment titled TEXT; the switch of
//               the row labelled TEXT; the edit menu's item TEXT; while an alert or an action
//               sheet is up, its button TEXT (testkit::tapShown)
//   tap:X,Y     taps the window's point X,Y: what a finger there would touch takes the tap
//               (testkit::tapAt); refused while an alert or action sheet is up
//   tag:N       taps the view with tag N (a switch flips)
//   row:N       taps row N (0 the first, counted through the sections) of the table that shows
//               the most of itself; fails at once when the table has rows but not row N and
//               the app is quiet
//   type:TEXT   types TEXT into the field that has the focus; fails once the app is quiet
//               when nothing has it and no field or text view lies in sight (inSight)
//   return      presses the keyboard's return key in that field
//   scroll / scroll:up   drags the scroll view that shows the most of itself a screen down or up
//   back        swipes back from the screen's left edge (else taps the bar's left button)
//   tab:N       taps tab N of the tab bar (0 the first); fails at once when the bar has tabs
//               but not tab N
//   drag:FROM:DX,DY  puts a finger on what FROM names (as tap:FROM finds it), or on the
//               window's point FROM ("X,Y"), moves it by DX,DY points and lifts it
//               (testkit::dragView)
//   shake       shakes the phone
//   wait:S      lets S seconds of the app's time pass
//   see:TEXT    waits until some shown text holds TEXT
//   print       prints the screen as an indented tree
//   png:FILE    writes a picture of the screen to FILE
struct ScreenAction {
  enum class Kind { Tap, TapTag, Row, Type, Return, Scroll, Back, Tab, Drag, Shake, Wait, See, Print, Png };
  Kind kind = Kind::Print;
  std::string argument;
  std::string written;  // the word as given, for messages

  // Nothing when the word is no action; `error` then says why.
  static std::optional<ScreenAction> parse(std::string_view word, std::string& error);
  // The actions of a script file, one a line; blank lines and lines starting with "#" are
  // skipped. Nothing when the file cannot be read or a line is no action (`error` says which).
  static std::optional<std::vector<ScreenAction>> readFile(const std::string& path, std::string& error);
};

// What a drag action's argument says: where the finger goes down (the text of tap:, or a window
// point) and how far it moves.
struct DragPlan {
  std::string from;
  std::optional<ui::Point> fromPoint;  // when `from` is "X,Y"
  ui::Point by;

  // Nothing unless the argument is FROM:DX,DY with numbers DX and DY.
  static std::optional<DragPlan> of(const std::string& argument);
};

// Runs the actions in order on the main run loop; touches meet the screen laid out, as the
// phone draws it. An action the screen cannot take yet (the app shows no screen yet, the view
// has not come, the list is still loading) is tried again every kRetrySeconds until
// `patience` seconds have passed; then the run fails with a message naming the action and what
// the screen shows (for a see:, also what showed while it waited and shows no more). Print and png wait first until the app has been quiet for kQuietSeconds
// (nothing `busy`), at most `patience` seconds. Main thread only.
class ScreenScript : public std::enable_shared_from_this<ScreenScript> {
 public:
  static constexpr double kRetrySeconds = 0.05;
  static constexpr double kQuietSeconds = 0.3;

  struct Options {
    double patience = 20;
    // True while the app still waits for answers (requests in flight).
    std::function<bool()> busy;
    // Where printed screens go.
    std::function<void(const std::string&)> print;
    // Where notes go: a picture that shows images without pixels (grey boxes) says how many.
    std::function<void(const std::string&)> note;
  };
  // Called once, when the last action is done (failure empty) or one failed.
  using Done = std::function<void(const std::string& failure)>;

  // Starts the run with its first action on the next turn of the main loop.
  static std::shared_ptr<ScreenScript> start(std::vector<ScreenAction> actions, Options options, Done done);

  ScreenScript(std::vector<ScreenAction> actions, Options options, Done done);

  // The screen as `print` writes it: the key window's tree, and the alert on top.
  static std::string screenText();
  // What a failure message says the screen shows: the screen's class and its texts.
  static std::string shownSummary();

 private:
  enum class Step { Done, NotYet, Failed };

  void schedule(double delay);
  void runStep();
  Step attempt(const ScreenAction& action, std::string& problem);
  Step tapText(const std::string& text, std::string& problem);
  Step tapPoint(ui::Point at, std::string& problem);
  // Taps the first of the views a touch reaches; NotYet with what caught it when none.
  Step tapFirst(const std::vector<std::shared_ptr<ui::View>>& candidates, std::string& problem);
  Step focusTapped(ui::View& view);
  Step tapTag(const std::string& tag, std::string& problem);
  Step tapRow(const std::string& row, std::string& problem);
  Step typeText(const std::string& text, std::string& problem);
  Step pressReturn(std::string& problem);
  Step scroll(const std::string& direction, std::string& problem);
  Step goBack(std::string& problem);
  Step selectTab(const std::string& tab, std::string& problem);
  Step drag(const std::string& argument, std::string& problem);
  // NotYet until the app has been quiet for kQuietSeconds, then Failed.
  Step failOnceQuiet(std::string& problem);
  Step whenQuiet(const std::function<Step(std::string&)>& then, std::string& problem);
  void finish(const std::string& failure);
  // The texts a see: found on the screen while it waited that no longer show.
  std::string goneSummary() const;

  std::vector<ScreenAction> actions_;
  Options options_;
  Done done_;
  std::size_t next_ = 0;
  double actionStart_ = -1;  // when the current action was first tried
  double quietSince_ = -1;   // since when nothing has been busy, -1 while busy
  std::vector<std::string> shownMeanwhile_;  // what a waiting see: found shown
};

}  // namespace testkit
