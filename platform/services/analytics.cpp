#include "platform/services/analytics.h"

#include "platform/foundation/shared.h"

namespace services {

Analytics& Analytics::shared() { return *foundation::Shared<Analytics>::instance(); }

void Analytics::start(std::string appKey) { appKey_ = std::move(appKey); }

void Analytics::event(std::string name) { events_.push_back(std::move(name)); }

}  // namespace services
