#pragma once

// The house detail's reload, kNotificationRefreshHouseDetail, is the shell's (the house-name
// editor posts it too).
#include "app/shell/AppGeneral.h"  // IWYU pragma: export

// Reloads the house list (after an invitation, an upgrade in the detail, a reply to an
// invitation).
inline constexpr const char* kNotificationRefreshHouseList = "NOTIFICATION_REFREASH_HOUSE_LIST";
