// The run command's actions, as a person types them or an actions file holds them: each line is
// read as one action; a drag that is accepted must say where from and how far, in finite points.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/testing/screen_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string line; std::getline(lines, line);) {
    std::string error;
    const auto action = testkit::ScreenAction::parse(line, error);
    if (!action) {
      if (error.empty()) std::abort();  // a refusal always says why
      continue;
    }
    if (action->kind != testkit::ScreenAction::Kind::Drag) continue;
    const auto plan = testkit::DragPlan::of(action->argument);
    if (!plan || !std::isfinite(plan->by.x) || !std::isfinite(plan->by.y)) std::abort();
    if (plan->fromPoint && (!std::isfinite(plan->fromPoint->x) || !std::isfinite(plan->fromPoint->y))) std::abort();
  }
  return 0;
}
