#pragma once

#include <memory>

#include "app/shell/categories/InputLimit.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/text_field.h"

namespace field_limit {

// After a change of a limited field: a text still too long is cut back; Chinese text still
// being composed is left alone until it is committed. Main thread.
void cutAfterChange(ui::TextField& field, const InputLimit& limit);

// Has `owner` hear every text change of the field (until it stops observing).
void observeChanges(const void* owner, const std::shared_ptr<ui::TextField>& field,
                    std::function<void(const foundation::Notification&)> heard);

}  // namespace field_limit
