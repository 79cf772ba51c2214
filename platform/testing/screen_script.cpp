/*
 * Turns written words such as tap:TEXT or wait:S into checked actions and carries them out on the
 * running app, one after another, on the main run loop. start() posts the first step; each step
 * hands the current action to attempt(), whose answer decides whether the run moves on, tries the
 * same action again later or ends. The start time, the quiet time and the texts seen belong to the
 * current action and are reset once it is done. The run ends through finish(), which reports an
 * empty string for success or a message naming the action that failed.
 */
#include "platform/testing/screen_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/text.h"
#include "platform/testing/drive.h"
#include "platform/testing/screen.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/navigation_item.h"
#include "platform/ui/render/render.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/view_tree.h"
#include "platform/ui/window.h"

namespace testkit {
namespace {

using Kind = ScreenAction::Kind;

// One verb of the script and what may follow it. argumentOptional counts only beside
// takesArgument: a verb that takes no argument refuses one whatever this flag says.
struct Verb {
  const char* name;
  Kind kind;
  bool takesArgument;
  bool argumentOptional;
};

// parse() compares whole names, so the order of the entries is free. A new verb also needs a place
// in kVerbList and a case in attempt(), and an entry in the touch test there if it must wait for a
// settled screen.
constexpr Verb kVerbs[] = {
    {"tap", Kind::Tap, true, false},     {"tag", Kind::TapTag, true, false}, {"row", Kind::Row, true, false},
    {"type", Kind::Type, true, false},   {"return", Kind::Return, false, false},
    {"scroll", Kind::Scroll, true, true}, {"back", Kind::Back, false, false}, {"tab", Kind::Tab, true, false},
    {"drag", Kind::Drag, true, false},   {"shake", Kind::Shake, false, false},
    {"wait", Kind::Wait, true, false},   {"see", Kind::See, true, false},   {"print", Kind::Print, false, false},
    {"png", Kind::Png, true, false},
};

// Kept by hand, not built from kVerbs; it ends the message for an unknown word.
constexpr const char* kVerbList =
    "tap:TEXT, tap:X,Y, tag:N, row:N, type:TEXT, return, scroll[:up], back, tab:N, drag:TEXT:DX,DY, shake, wait:S, see:TEXT, "
    "print, png:FILE";

// from_chars reports an empty or overflowing text as an error, and the test of `end` refuses
// leftovers: "12" gives 12, while "12a", " 12" and "-1" give nothing.
std::optional<long> wholeNumber(const std::string& text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

std::optional<double> number(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan", which would spoil coordinates and time comparisons, so
  // they are refused here.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// "X,Y" as a point.
std::optional<ui::Point> point(std::string_view text) {
  // Splits at the first comma, and both halves must be complete numbers: "10,20" is a point, while
  // "1,2,3" (second half "2,3") and "10, 20" (a space before the number) are not. tapText() and
  // DragPlan rely on this to tell a point from a text.
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto x = number(text.substr(0, comma));
  const auto y = number(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return ui::Point{*x, *y};
}

std::optional<double> seconds(const std::string& text) {
  const auto value = number(text);
  // Zero passes: wait:0 is done at its first try.
  return value && *value >= 0 ? value : std::nullopt;
}

std::shared_ptr<ui::Window> keyWindow() { return ui::Application::shared().keyWindow(); }

std::string className(const std::shared_ptr<ui::ViewController>& controller) {
  return controller ? std::string(controller->className()) : std::string("no screen");
}

}  // namespace

std::optional<ScreenAction> ScreenAction::parse(std::string_view word, std::string& error) {
  const size_t colon = word.find(':');
  // Only the first colon splits the word, so "tap:10:30" taps the text "10:30". Without a colon
  // substr(0, npos) takes the whole word as the name.
  const std::string_view name = word.substr(0, colon);
  const std::string argument = colon == std::string_view::npos ? std::string() : std::string(word.substr(colon + 1));
  for (const Verb& verb : kVerbs) {
    if (name != verb.name) continue;
    // Whether a colon was written is kept apart from whether the argument is empty: "type" is
    // refused for want of a value, while "type:" passes with an empty text.
    const bool hasArgument = colon != std::string_view::npos;
    if (verb.takesArgument && !hasArgument && !verb.argumentOptional) {
      error = "\"" + std::string(word) + "\": " + verb.name + " needs a value (" + verb.name + ":...)";
      return std::nullopt;
    }
    if (!verb.takesArgument && hasArgument) {
      error = "\"" + std::string(word) + "\": " + verb.name + " takes no value";
      return std::nullopt;
    }
    ScreenAction action{verb.kind, argument, std::string(word)};
    // The steps read these numbers again with a fallback of 0; checking here keeps a mistyped
    // number from turning into tag, row or tab 0.
    const bool numeric = verb.kind == Kind::TapTag || verb.kind == Kind::Row || verb.kind == Kind::Tab;
    if (numeric && !wholeNumber(argument)) {
      error = "\"" + std::string(word) + "\": " + verb.name + " needs a whole number";
      return std::nullopt;
    }
    if (verb.kind == Kind::Wait && !seconds(argument)) {
      error = "\"" + std::string(word) + "\": wait needs seconds";
      return std::nullopt;
    }
    // "scroll" and "scroll:" both leave the argument empty, which scroll() takes as down.
    if (verb.kind == Kind::Scroll && !argument.empty() && argument != "up" && argument != "down") {
      error = "\"" + std::string(word) + "\": scroll goes up or down";
      return std::nullopt;
    }
    // An empty text is found in every string, so "see:" would succeed at the first text shown,
    // whatever it says.
    if ((verb.kind == Kind::Tap || verb.kind == Kind::See || verb.kind == Kind::Png) && argument.empty()) {
      error = "\"" + std::string(word) + "\": " + verb.name + " needs a value";
      return std::nullopt;
    }
    // The plan is built just to check the argument; drag() builds it again from the same string
    // when the action runs.
    if (verb.kind == Kind::Drag && !DragPlan::of(argument)) {
      error = "\"" + std::string(word) + "\": drag needs where from and how far (drag:TEXT:DX,DY or drag:X,Y:DX,DY)";
      return std::nullopt;
    }
    return action;
  }
  error = "\"" + std::string(word) + "\" is no action (" + kVerbList + ")";
  return std::nullopt;
}

std::optional<DragPlan> DragPlan::of(const std::string& argument) {
  // The last colon splits here, unlike in parse(), because the text before it may hold colons: "at
  // 10:30:0,-50" starts on "at 10:30" and moves by (0,-50). A colon in first place leaves no start
  // and is refused.
  const size_t colon = argument.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  const auto by = point(std::string_view(argument).substr(colon + 1));
  if (!by) return std::nullopt;
  DragPlan plan;
  plan.from = argument.substr(0, colon);
  // Stays empty when the start is a plain text; drag() looks at it to choose between a window
  // point and the views showing that text.
  plan.fromPoint = point(plan.from);
  plan.by = *by;
  return plan;
}

std::optional<std::vector<ScreenAction>> ScreenAction::readFile(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the actions file " + path;
    return std::nullopt;
  }
  std::vector<ScreenAction> actions;
  std::string line;
  // Skipped lines count too, so the number in a message is the line's place in the file, from 1.
  for (int number = 1; std::getline(in, line); ++number) {
    line = foundation::text::trim(line);
    // The line is trimmed before this test, so an indented "#" starts a comment as well.
    if (line.empty() || line.front() == '#') continue;
    std::string problem;
    auto action = parse(line, problem);
    // The first bad line ends the reading and drops the actions gathered so far: the caller gets
    // the whole script or nothing.
    if (!action) {
      error = path + ":" + std::to_string(number) + ": " + problem;
      return std::nullopt;
    }
    actions.push_back(std::move(*action));
  }
  return actions;
}

std::shared_ptr<ScreenScript> ScreenScript::start(std::vector<ScreenAction> actions, Options options, Done done) {
  auto script = std::make_shared<ScreenScript>(std::move(actions), std::move(options), std::move(done));
  // Must follow make_shared: schedule() calls shared_from_this(), which throws std::bad_weak_ptr
  // while no shared_ptr owns the script, as in its constructor.
  script->schedule(0);
  return script;
}

ScreenScript::ScreenScript(std::vector<ScreenAction> actions, Options options, Done done)
    : actions_(std::move(actions)), options_(std::move(options)), done_(std::move(done)) {}

std::string ScreenScript::screenText() {
  // Pending layout is done first so that the tree describes the views where they now belong.
  ui::Window::layoutPass();
  std::string text;
  if (auto key = keyWindow()) text = ui::describeTree(*key);
  // The overlays are added even when there is no key window to describe.
  return text + describeOverlays();
}

std::string ScreenScript::shownSummary() {
  ui::Window::layoutPass();
  std::string summary = "the screen (" + className(topController()) + ") shows:";
  const auto texts = shownTexts();
  if (texts.empty()) return summary + " no text";
  // Two texts A and B read "shows: A | B".
  for (size_t i = 0; i < texts.size(); ++i) summary += (i == 0 ? " " : " | ") + texts[i];
  return summary;
}

// A see: that waited long may have missed what showed only for a while (a banner that slid
// away): the failure names it too, the first few of a text that kept changing (a clock).
std::string ScreenScript::goneSummary() const {
  constexpr std::size_t kNamed = 10;
  const std::vector<std::string> now = shownTexts();
  std::string gone;
  std::size_t count = 0;
  for (const std::string& text : shownMeanwhile_) {
    if (std::find(now.begin(), now.end(), text) != now.end()) continue;
    // The count runs on past kNamed so that the rest can be told: with 13 texts gone, ten are
    // named and " and 3 more" follows.
    if (++count <= kNamed) gone += (gone.empty() ? " " : " | ") + text;
  }
  if (count > kNamed) gone += " and " + std::to_string(count - kNamed) + " more";
  return gone.empty() ? gone : "; while it waited, it also showed:" + gone;
}

void ScreenScript::schedule(double delay) {
  // The script holds itself until it finishes: nobody else needs to keep it.
  auto self = shared_from_this();
  foundation::RunLoop::main().postAfter(delay, [self] { self->runStep(); });
}

void ScreenScript::runStep() {
  // Reached after the last action, and at once for an empty script, which counts as a success.
  if (next_ >= actions_.size()) return finish({});
  const ScreenAction& action = actions_[next_];
  const double now = foundation::clock().now();
  // -1 marks an action not tried yet. Later tries keep the first time, so patience covers all of
  // them together and does not start afresh with each.
  if (actionStart_ < 0) actionStart_ = now;
  std::string problem;
  const Step step = attempt(action, problem);
  if (step == Step::Failed) return finish(action.written + ": " + problem);
  if (step == Step::NotYet) {
    // A wait is exempt, as its own length is its limit: with a patience of 20, wait:60 still has
    // to last its 60 seconds.
    if (action.kind != Kind::Wait && now - actionStart_ >= options_.patience) {
      return finish(action.written + ": " + problem + " (waited " + std::to_string(static_cast<int>(options_.patience)) +
                    " s); " + shownSummary() + goneSummary());
    }
    // next_ has not moved, so the same action is tried again.
    return schedule(kRetrySeconds);
  }
  // All state of the finished action goes together. A start time left behind would use up the next
  // action's patience, and an old quiet time would let a print or png skip its wait.
  ++next_;
  actionStart_ = -1;
  quietSince_ = -1;
  shownMeanwhile_.clear();
  // The next action goes through the run loop instead of being called from here, so the app's own
  // work can run between two actions.
  schedule(0);
}

void ScreenScript::finish(const std::string& failure) {
  // Moves past the end, so a further step would find no action to try.
  next_ = actions_.size();
  // The callback is taken out before it is called, so it cannot be called twice, even if it leads
  // back here. It is cleared by hand because a moved-from std::function is left in an unspecified
  // state.
  if (auto done = std::move(done_)) {
    done_ = nullptr;
    done(failure);
  }
}

ScreenScript::Step ScreenScript::attempt(const ScreenAction& action, std::string& problem) {
  // Touches and shakes wait for the screen coming in, as the phone ignores touches meanwhile: a
  // screen sets itself up (takes the first responder for shakes) once it has appeared.
  const bool touches = action.kind == Kind::Tap || action.kind == Kind::TapTag || action.kind == Kind::Row ||
                       action.kind == Kind::Scroll || action.kind == Kind::Back || action.kind == Kind::Tab ||
                       action.kind == Kind::Drag || action.kind == Kind::Shake;
  if (touches) {
    // The run starts in the turn the app launched in: a person touches once the app shows its
    // first screen, and touches it as drawn. The phone lays the screen out at the end of every
    // turn, before a touch comes; a step may come before that layout (the launch's first).
    const auto key = keyWindow();
    // Not a failure but a reason to try again: patience also covers the time the app needs to put
    // up its first screen.
    const auto root = key ? key->rootViewController() : nullptr;
    if (!root || !root->isOnScreen()) {
      problem = "the app shows no screen yet";
      return Step::NotYet;
    }
    if (screenComingIn()) {
      problem = "the screen (" + className(topController()) + ") is still coming in";
      return Step::NotYet;
    }
    ui::Window::layoutPass();
  }
  switch (action.kind) {
    case Kind::Tap:
      return tapText(action.argument, problem);
    case Kind::TapTag:
      return tapTag(action.argument, problem);
    case Kind::Row:
      return tapRow(action.argument, problem);
    case Kind::Type:
      return typeText(action.argument, problem);
    case Kind::Return:
      return pressReturn(problem);
    case Kind::Scroll:
      return scroll(action.argument, problem);
    case Kind::Back:
      return goBack(problem);
    case Kind::Tab:
      return selectTab(action.argument, problem);
    case Kind::Drag:
      return drag(action.argument, problem);
    case Kind::Shake:
      shakeDevice();
      return Step::Done;
    case Kind::Wait:
      // Measured from the action's first try and looked at once per retry, so the wait ends at the
      // first try at or after the given time.
      return foundation::clock().now() - actionStart_ >= seconds(action.argument).value_or(0) ? Step::Done : Step::NotYet;
    case Kind::See:
      // Any text holding the argument will do, not just an equal one. The others are noted once
      // each, for goneSummary() to name should the action time out.
      for (const std::string& text : shownTexts()) {
        if (text.find(action.argument) != std::string::npos) return Step::Done;
        if (std::find(shownMeanwhile_.begin(), shownMeanwhile_.end(), text) == shownMeanwhile_.end()) {
          shownMeanwhile_.push_back(text);
        }
      }
      problem = "no shown text holds \"" + action.argument + "\"";
      return Step::NotYet;
    case Kind::Print:
      return whenQuiet(
          [this](std::string&) {
            // Without a print function the action still waits for quiet and then counts as done.
            if (options_.print) options_.print(screenText());
            return Step::Done;
          },
          problem);
    case Kind::Png:
      return whenQuiet(
          [this, &action](std::string& failed) {
            // The wait for quiet may end with layout still pending, and png is not among the
            // touches laid out above.
            ui::Window::layoutPass();
            auto key = keyWindow();
            if (!key || !ui::renderPng(*key, action.argument)) {
              failed = "cannot write the picture to " + action.argument;
              return Step::Failed;
            }
            // Images without pictures are worth a note but do not fail the action.
            const std::size_t boxes = ui::countStandInImages(*key);
            if (boxes > 0 && options_.note) {
              options_.note(action.argument + ": " + std::to_string(boxes) + " images without pictures (grey boxes)");
            }
            return Step::Done;
          },
          problem);
  }
  // Every kind returns from its case above; this is left for a value outside the enum.
  return Step::Failed;
}

// Runs `then` once nothing has been busy for kQuietSeconds on end. quietSince_ lasts from one try
// to the next: if requests end at 1.0 s, the first try at or after 1.3 s goes ahead, and one busy
// try in between starts the count again. Without a `busy` function the app counts as quiet from
// the first try.
ScreenScript::Step ScreenScript::whenQuiet(const std::function<Step(std::string&)>& then, std::string& problem) {
  const double now = foundation::clock().now();
  if (options_.busy && options_.busy()) {
    quietSince_ = -1;
  } else if (quietSince_ < 0) {
    quietSince_ = now;
  }
  // A screen that never settles (a clock ticking on it) is shown as it is once patience runs out.
  const bool quiet = quietSince_ >= 0 && now - quietSince_ >= kQuietSeconds;
  // Once patience is over `then` runs anyway, so runStep() does not time out an action waiting
  // here.
  if (!quiet && now - actionStart_ < options_.patience) return Step::NotYet;
  return then(problem);
}

ScreenScript::Step ScreenScript::tapText(const std::string& text, std::string& problem) {
  // Numbers win over text: "10,20" is tapped as a point even if a label shows just that.
  if (const auto at = point(text)) return tapPoint(*at, problem);
  std::shared_ptr<ui::View> tapped;
  // The driver answers with what stood in the way, so an empty string means the tap went through.
  // `tapped` may stay null, and then there is nothing to give the focus to.
  problem = tapShown(text, &tapped);
  if (!problem.empty()) return Step::NotYet;
  return tapped ? focusTapped(*tapped) : Step::Done;
}

ScreenScript::Step ScreenScript::tapPoint(ui::Point at, std::string& problem) {
  auto key = keyWindow();
  if (!key) {
    problem = "no window shows";
    return Step::NotYet;
  }
  // A point outside the window fails at once instead of being tried until patience runs out.
  if (!key->bounds().contains(at)) {
    problem = ui::describe(at) + " is off the screen " + ui::describe(key->bounds());
    return Step::Failed;
  }
  // An alert or action sheet takes every touch while it is up: only its buttons answer.
  if (const auto alert = alertOnTop()) {
    problem = "the alert \"" + alert->title() + "\" is up: tap one of its buttons";
    // Tried again rather than failed, as the alert may be gone by a later try.
    return Step::NotYet;
  }
  if (const auto sheet = sheetOnTop()) {
    problem = "the action sheet \"" + sheet->title() + "\" is up: tap one of its buttons";
    return Step::NotYet;
  }
  std::shared_ptr<ui::View> tapped;
  problem = tapAt(*key, at, &tapped);
  if (!problem.empty()) return Step::NotYet;
  return tapped ? focusTapped(*tapped) : Step::Done;
}

ScreenScript::Step ScreenScript::drag(const std::string& argument, std::string& problem) {
  const auto plan = DragPlan::of(argument);
  if (!plan) return Step::Failed;
  if (plan->fromPoint) {
    auto key = keyWindow();
    if (!key) {
      problem = "no window shows";
      return Step::NotYet;
    }
    problem = dragView(*key, *plan->fromPoint, plan->by);
    return problem.empty() ? Step::Done : Step::NotYet;
  }
  const auto views = viewsShowing(plan->from);
  if (views.empty()) problem = "nothing on the screen shows \"" + plan->from + "\"";
  // Several views may show the text; the first that takes the drag ends the action. If none does,
  // the message is the last view's.
  for (const auto& view : views) {
    problem = dragView(*view, view->bounds().center(), plan->by);
    if (problem.empty()) return Step::Done;
  }
  return Step::NotYet;
}

ScreenScript::Step ScreenScript::tapFirst(const std::vector<std::shared_ptr<ui::View>>& candidates,
                                          std::string& problem) {
  for (const auto& view : candidates) {
    const std::string blocked = tapView(*view);
    if (blocked.empty()) return focusTapped(*view);
    // Overwritten by each blocked view, so the last one's reason is reported.
    problem = blocked;
  }
  return Step::NotYet;
}

// A tap in a text field or text view puts the caret there, as on the phone: typing goes there.
ScreenScript::Step ScreenScript::focusTapped(ui::View& view) {
  // A field that already has the focus is left alone, so tapping it again does not ask for the
  // focus a second time.
  if (auto* field = dynamic_cast<ui::TextField*>(&view); field && !field->isFirstResponder()) {
    field->becomeFirstResponder();
  } else if (auto* textView = dynamic_cast<ui::TextView*>(&view); textView && !textView->isFirstResponder()) {
    textView->becomeFirstResponder();
  }
  return Step::Done;
}

ScreenScript::Step ScreenScript::tapTag(const std::string& tag, std::string& problem) {
  const auto candidates = findOnScreen(byTag(static_cast<int>(wholeNumber(tag).value_or(0))));
  if (candidates.empty()) {
    problem = "no view with tag " + tag + " shows";
    return Step::NotYet;
  }
  return tapFirst(candidates, problem);
}

ScreenScript::Step ScreenScript::tapRow(const std::string& row, std::string& problem) {
  // The cast is unchecked and relies on byClass() letting through table views alone; a null result
  // stays null.
  const auto table = std::static_pointer_cast<ui::TableView>(mostVisible(byClass<ui::TableView>()));
  if (!table) {
    problem = "no table shows";
    return Step::NotYet;
  }
  // Counts down through the sections until the row falls inside one. With sections of 3 and 5
  // rows, row 4 passes the first (4 - 3 = 1) and lands on row 1 of the second. Empty sections are
  // passed over the same way.
  long wanted = wholeNumber(row).value_or(0);
  long rows = 0;
  for (int section = 0; section < table->numberOfSections(); ++section) {
    const int inSection = table->numberOfRows(section);
    rows += inSection;
    if (wanted >= inSection) {
      wanted -= inSection;
      continue;
    }
    auto cell = scrollRowIntoView(*table, {section, static_cast<int>(wanted)});
    if (!cell) break;
    problem = testkit::tapView(*cell);
    return problem.empty() ? Step::Done : Step::NotYet;
  }
  problem = "the table has " + std::to_string(rows) + " rows";
  // An empty table may still be loading; one with rows shows what it has once the app is quiet.
  return rows > 0 ? failOnceQuiet(problem) : Step::NotYet;
}

ScreenScript::Step ScreenScript::failOnceQuiet(std::string& problem) {
  // `problem` is set by the caller beforehand and left as it is, so the failure carries the
  // caller's message.
  return whenQuiet([](std::string&) { return Step::Failed; }, problem);
}

ScreenScript::Step ScreenScript::typeText(const std::string& text, std::string& problem) {
  auto key = keyWindow();
  auto focused = key ? key->firstResponder() : nullptr;
  // A null focus, with no window or no first responder, fails both casts and ends in the branch
  // without a field.
  if (auto field = std::dynamic_pointer_cast<ui::TextField>(focused)) {
    // The testkit:: is needed: inside this class a plain typeText names the member itself.
    testkit::typeText(*field, text);
  } else if (auto textView = std::dynamic_pointer_cast<ui::TextView>(focused)) {
    testkit::typeText(*textView, text);
  } else {
    problem = "no field has the focus (tap one first)";
    // A field in sight may still take the focus; with none there (an input bar parked below the
    // screen until a button raises it counts as none), only the app's answers (a screen still
    // loading) can bring one.
    const bool fieldInSight = !findOnScreen(byClass<ui::TextField>() && inSight()).empty() ||
                            !findOnScreen(byClass<ui::TextView>() && inSight()).empty();
    const auto root = key ? key->rootViewController() : nullptr;
    // While the screen is missing or still coming in, finding no field proves nothing, so the
    // action waits its full patience instead of failing at the first quiet moment.
    if (fieldInSight || !root || !root->isOnScreen() || screenComingIn()) return Step::NotYet;
    problem += ", and the screen shows none";
    return failOnceQuiet(problem);
  }
  return Step::Done;
}

ScreenScript::Step ScreenScript::pressReturn(std::string& problem) {
  auto key = keyWindow();
  // A text view takes the return key as a line break.
  if (auto field = std::dynamic_pointer_cast<ui::TextField>(key ? key->firstResponder() : nullptr)) {
    field->simulateReturn();
    return Step::Done;
  }
  // With no text field focused this also covers the case of no focus at all: typeText() then waits
  // or fails as it does for type:.
  return typeText("\n", problem);
}

ScreenScript::Step ScreenScript::scroll(const std::string& direction, std::string& problem) {
  // Views whose content fits have equal offsets at both ends and are left out, so a larger view
  // with nothing to scroll does not win. Text views are scroll views too, and are left out by
  // name.
  const Matcher scrollable{[](const ui::View& view) {
                             const auto* scroll = dynamic_cast<const ui::ScrollView*>(&view);
                             return scroll && !dynamic_cast<const ui::TextView*>(&view) &&
                                    scroll->maximumContentOffset().y > scroll->minimumContentOffset().y;
                           },
                           "a scroll view with more to show"};
  const auto view = std::static_pointer_cast<ui::ScrollView>(mostVisible(scrollable));
  if (!view) {
    problem = "nothing on the screen scrolls";
    return Step::NotYet;
  }
  // Four fifths of the height, so some of what was shown stays in sight. With a height of 400 and
  // an offset of 100, down goes to 420; the ends clamp it, so up stops at a minimum of 0 instead
  // of -220.
  const double page = view->bounds().height() * 0.8;
  const ui::Point from = view->contentOffset();
  // Anything but "up" goes down, the empty direction included.
  const double y = direction == "up" ? std::max(view->minimumContentOffset().y, from.y - page)
                                     : std::min(view->maximumContentOffset().y, from.y + page);
  dragTo(*view, {from.x, y});
  return Step::Done;
}

ScreenScript::Step ScreenScript::goBack(std::string& problem) {
  if (swipeBack()) return Step::Done;
  // Screens that turn the gesture off still have the bar's back button.
  auto shown = topController();
  auto item = shown ? shown->navigationItem().leftBarButtonItem() : nullptr;
  // Only a button with a custom view is tapped here, and an empty answer from tapView() means the
  // touch reached it.
  if (item && item->customView() && tapView(*item->customView()).empty()) return Step::Done;
  problem = "there is no screen to go back from";
  return Step::NotYet;
}

ScreenScript::Step ScreenScript::selectTab(const std::string& tab, std::string& problem) {
  auto tabs = shownTabs();
  const auto index = static_cast<size_t>(wholeNumber(tab).value_or(0));
  if (!tabs) {
    problem = "no tab bar shows";
    return Step::NotYet;
  }
  // Tabs count from 0, so a bar of four takes 0 to 3 and tab:4 fails at once.
  if (index >= tabs->viewControllers().size()) {
    // The tabs may still be coming (the app builds them after launch); they come all at once.
    problem = "the tab bar has " + std::to_string(tabs->viewControllers().size()) + " tabs";
    return tabs->viewControllers().empty() ? Step::NotYet : Step::Failed;
  }
  // A refusal by the app is final and is not tried again.
  if (!tabs->selectByUser(index)) {
    problem = "the app did not let tab " + tab + " be chosen";
    return Step::Failed;
  }
  return Step::Done;
}

}  // namespace testkit
