#pragma once

#include <functional>

#include "app/shell/net/AppServerApi.h"
#include "platform/foundation/value.h"
#include "platform/ui/view.h"

// The save of the own profile: every screen that changes a profile field sends the whole
// editable profile of the logged-in user with its change on top, to one path.
inline constexpr const char* kUpdateInfoPath = "velqo/updateinfo/";
// Posted with the picked values ({"hobby"} or {"user_type_id", "user_type_text"}) for the
// profile form.
inline constexpr const char* kNotificationGetUserFlags = "NOTIFICATION_GET_USER_FLAGS";

namespace profile_update {

// UserModel::dicParams of the logged-in user (the ten editable keys) with `changes` set on top.
foundation::Value paramsWith(const foundation::Value& changes);

// Shows the loading spinner over `host` and posts the parameters. `saved` runs with the reply
// when one came (whatever its result); a failed request ends here. The request client's
// common result handling follows. Main thread.
void post(ui::View& host, const foundation::Value& parameters, std::function<void(const foundation::Value&)> saved);

}  // namespace profile_update
