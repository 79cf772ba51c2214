#pragma once

#include <string>

// The device's region settings: the locale and time zone that date formatters and the
// current calendar use unless a caller names its own. They start as the app's home market
// ("zh_CN", "Asia/Shanghai") whatever the host machine says, so every run formats alike.
// Thread-safe; a change applies to every later call, formatters made earlier included.
namespace foundation {

std::string defaultLocale();
// An ICU locale id such as "zh_CN" or "en_US".
void setDefaultLocale(std::string localeId);

std::string defaultTimeZone();
// An Olson zone id such as "Asia/Shanghai"; an id ICU does not know is refused (false) and
// the default stays as it was.
bool setDefaultTimeZone(std::string zoneId);

}  // namespace foundation
