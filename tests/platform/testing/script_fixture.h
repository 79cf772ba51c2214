#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/harness.h"
#include "platform/testing/screen_script.h"

// Scripts of screen actions run on a harness's clock, as the app's run command runs them.
namespace testkit {

inline std::vector<ScreenAction> parseAll(const std::vector<std::string>& words) {
  std::vector<ScreenAction> actions;
  for (const auto& word : words) {
    std::string error;
    auto action = ScreenAction::parse(word, error);
    EXPECT_TRUE(action) << error;
    if (action) actions.push_back(*action);
  }
  return actions;
}

// Runs the script on the harness's clock: its failure, or "unfinished"; `finishedAfter` gets
// the clock's seconds the script took; `busy` says while the app waits for answers.
inline std::string runScript(Harness& h, std::vector<ScreenAction> actions, double patience, std::string* printed,
                             double* finishedAfter = nullptr, std::function<bool()> busy = nullptr) {
  std::string outcome = "unfinished";
  ScreenScript::Options options;
  options.patience = patience;
  options.busy = std::move(busy);
  options.print = [printed](const std::string& screen) {
    if (printed) *printed += screen;
  };
  const double start = h.now();
  ScreenScript::start(std::move(actions), options, [&outcome](const std::string& failure) { outcome = failure; });
  for (int step = 0; step < 2000 && outcome == "unfinished"; ++step) h.advance(ScreenScript::kRetrySeconds);
  if (finishedAfter) *finishedAfter = h.now() - start;
  return outcome;
}

}  // namespace testkit
