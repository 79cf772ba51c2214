#pragma once

// Reloads the house list (after an invitation, an upgrade in the detail, a reply to an
// invitation).
inline constexpr const char* kNotificationRefreshHouseList = "NOTIFICATION_REFREASH_HOUSE_LIST";
// Reloads the house detail (after an invitation, a rename, a furniture purchase).
inline constexpr const char* kNotificationRefreshHouseDetail = "NOTIFICATION_REFREASH_HOUSE_DETAIL";
