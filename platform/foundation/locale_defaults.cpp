#include "platform/foundation/locale_defaults.h"

#include <unicode/timezone.h>

#include <memory>
#include <mutex>

#include "platform/foundation/icu_support.h"

namespace foundation {
namespace {

struct Defaults {
  std::mutex mutex;
  std::string locale = "zh_CN";
  std::string timeZone = "Asia/Shanghai";
};

Defaults& defaults() {
  static Defaults shared;
  return shared;
}

}  // namespace

std::string defaultLocale() {
  std::lock_guard lock(defaults().mutex);
  return defaults().locale;
}

void setDefaultLocale(std::string localeId) {
  std::lock_guard lock(defaults().mutex);
  defaults().locale = std::move(localeId);
}

std::string defaultTimeZone() {
  std::lock_guard lock(defaults().mutex);
  return defaults().timeZone;
}

bool setDefaultTimeZone(std::string zoneId) {
  const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu_support::toUnicode(zoneId)));
  if (!zone || *zone == icu::TimeZone::getUnknown()) return false;
  std::lock_guard lock(defaults().mutex);
  defaults().timeZone = std::move(zoneId);
  return true;
}

}  // namespace foundation
