#include "app/shell/AppGeneral.h"

#include "platform/foundation/shared.h"

std::shared_ptr<AppGeneral> AppGeneral::sharedInstance() { return foundation::Shared<AppGeneral>::instance(); }
