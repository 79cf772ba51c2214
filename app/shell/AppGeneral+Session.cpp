#include "app/shell/AppGeneral.h"

#include "platform/foundation/shared.h"

namespace {

struct InstalledReports {
  AppGeneral::SessionReports reports;
};

// A copy: a report may install others while it runs.
AppGeneral::SessionReports installed() { return foundation::Shared<InstalledReports>::instance()->reports; }

}  // namespace

void AppGeneral::setSessionReports(SessionReports reports) {
  foundation::Shared<InstalledReports>::instance()->reports = std::move(reports);
}

void AppGeneral::reStartTimer() {
  if (const auto restart = installed().reStartTimer) restart();
}

void AppGeneral::userOffline() {
  if (const auto report = installed().userOffline) report();
}
