#include "platform/services/feedback.h"

#include "platform/foundation/shared.h"

namespace services {

Feedback& Feedback::shared() { return *foundation::Shared<Feedback>::instance(); }

}  // namespace services
