/*
 * Turns the command line into an AppRun and carries it out in three steps. Reading parses the
 * options and stops at the first mistake with a message; preparing puts a request counter under
 * the app's networking; starting turns the actions, the print and the picture into one script and
 * terminates the app when it ends. The counter is shared between the last two steps: the script
 * asks it whether requests are still in flight, so preparing has to come first.
 */
#include "app/AppRun.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>

#include "app/shell/AppGeneral.h"
#include "app/shell/DemoPeople.h"
#include "platform/foundation/bundle.h"
#include "platform/net/curl_transport.h"
#include "platform/net/transport.h"
#include "platform/testing/counting_transport.h"
#include "platform/ui/application.h"

namespace {

// Counts the app's requests in flight; set by prepare().
std::shared_ptr<testkit::CountingTransport> countingTransport;

// Takes the text only when all of it is one finite number of 0 or more: "2.5" passes, "12x" and
// "-1" do not. std::from_chars also reads "inf" and "nan", hence the isfinite test. `into` may be
// changed even when the answer is false.
bool readNumber(std::string_view text, double& into) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), into);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(into) && into >= 0;
}

// How many tabs the bundle's tab list makes; 0 when there is no list to tell.
std::size_t tabsInBundle() {
  const foundation::Value list = foundation::Bundle::main().plistResource("CustomTabBarList");
  return list.is_array() ? list.size() : 0;
}

std::string demoAccounts() {
  std::string accounts;
  for (const demo::DemoPerson& person : demo::kDemoPeople) {
    accounts += std::string(accounts.empty() ? "" : ", ") + person.id + " " + person.nickName;
  }
  return accounts;
}

}  // namespace

std::optional<AppRun> AppRun::read(int argc, char** argv, std::string& error) {
  AppRun run;
  // Actions from files and from words are gathered apart, so that the file's come first wherever
  // --actions stands among the arguments.
  std::vector<testkit::ScreenAction> fromFile;
  std::vector<testkit::ScreenAction> fromWords;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--print-screen") {
      run.print = true;
      continue;
    }
    if (argument == "--check") {
      run.checkOnly = true;
      continue;
    }
    if (argument == "--demo") {
      run.demo = true;
      continue;
    }
    if (!argument.starts_with("-")) {
      auto action = testkit::ScreenAction::parse(argument, error);
      if (!action) return std::nullopt;
      fromWords.push_back(std::move(*action));
      continue;
    }
    const bool valued = argument == "--png" || argument == "--user" || argument == "--tab" ||
                        argument == "--patience" || argument == "--actions";
    if (!valued) {
      error = "unknown option " + argument + " (scripts/run --help tells the options)";
      return std::nullopt;
    }
    if (i + 1 >= argc) {
      error = argument + " needs a value";
      return std::nullopt;
    }
    // The next argument is taken as the value whatever it looks like, even when it starts with a
    // dash; ++i keeps the loop from reading it again as an option.
    const std::string value = argv[++i];
    if (argument == "--png") {
      run.pngPath = value;
    } else if (argument == "--user") {
      if (!demo::findDemoPerson(value)) {
        error = "--user " + value + ": no such demo account (" + demoAccounts() + ")";
        return std::nullopt;
      }
      run.user = value;
    } else if (argument == "--tab") {
      double tab = 0;
      const std::size_t tabs = tabsInBundle();
      // With 5 tabs, 0 to 4 pass while 5 and 1.5 are refused. Without a tab list the upper bound
      // is not checked.
      if (!readNumber(value, tab) || tab != std::floor(tab) || (tabs > 0 && tab >= static_cast<double>(tabs))) {
        error = "--tab " + value + ": no such tab" + (tabs > 0 ? " (0 to " + std::to_string(tabs - 1) + ")" : "");
        return std::nullopt;
      }
      run.tab = static_cast<int>(tab);
    } else if (argument == "--patience") {
      // The number goes straight into the run; after a failed read the whole run is dropped, so a
      // half-set patience is never seen.
      if (!readNumber(value, run.patience)) {
        error = "--patience needs seconds";
        return std::nullopt;
      }
    } else {
      auto actions = testkit::ScreenAction::readFile(value, error);
      if (!actions) return std::nullopt;
      fromFile.insert(fromFile.end(), actions->begin(), actions->end());
    }
  }
  run.actions = std::move(fromFile);
  run.actions.insert(run.actions.end(), fromWords.begin(), fromWords.end());
  return run;
}

void AppRun::prepare() {
  // An ordinary run keeps the transport it has, and countingTransport stays null.
  if (!drivesScreen()) return;
  // A run talks to the loopback servers only; the counting transport also refuses any other
  // host at once instead of waiting on the outside world.
  countingTransport = std::make_shared<testkit::CountingTransport>(std::make_shared<net::CurlTransport>());
  net::Transport::install(countingTransport);
}

void AppRun::start(int& status) {
  if (tab >= 0) AppGeneral::sharedInstance()->setCusTabbarSelectIndex(tab);
  // A copy is extended, so `actions` keeps just what was asked for. The print and then the picture
  // go last and show the screen the actions led to.
  std::vector<testkit::ScreenAction> script = actions;
  if (print) script.push_back({testkit::ScreenAction::Kind::Print, {}, "the final print"});
  if (!pngPath.empty()) script.push_back({testkit::ScreenAction::Kind::Png, pngPath, "--png " + pngPath});
  testkit::ScreenScript::Options options;
  options.patience = patience;
  // The null test lets the script run without a counter; it then counts as not busy.
  options.busy = [] { return countingTransport && countingTransport->inFlight() > 0; };
  options.print = [](const std::string& screen) {
    std::fputs(screen.c_str(), stdout);
    std::fflush(stdout);
  };
  options.note = [](const std::string& note) { std::fprintf(stderr, "%s\n", note.c_str()); };
  // The callback holds `status` by reference, so the caller's variable must live until the script
  // has ended. An empty failure text means success and leaves `status` as it was; the app
  // terminates either way.
  testkit::ScreenScript::start(std::move(script), std::move(options), [&status](const std::string& failure) {
    if (!failure.empty()) {
      std::fprintf(stderr, "%s\n", failure.c_str());
      status = 1;
    }
    ui::Application::shared().terminate();
  });
}
