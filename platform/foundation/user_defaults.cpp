#include "platform/foundation/user_defaults.h"

#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"
#include "platform/foundation/format.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/shared.h"

namespace foundation {
namespace {

// A bundle without an identifier still gets a preferences file of its own.
constexpr const char* kUnidentifiedDomain = "defaults";

}  // namespace

UserDefaults& UserDefaults::standard() { return *Shared<UserDefaults>::instance(); }

void UserDefaults::ensureLoaded() const {
  if (loaded_) return;
  loaded_ = true;
  std::string domain = Bundle::main().identifier();
  if (domain.empty()) domain = kUnidentifiedDomain;
  path_ = files::libraryDir() + "/Preferences/" + domain + ".plist";
  values_ = Value::object();
  if (auto bytes = files::read(path_)) {
    // An unreadable file counts as no settings, as a fresh install would have.
    if (auto stored = plist::read(*bytes); stored && stored->is_object()) values_ = std::move(*stored);
  }
}

Value UserDefaults::object(std::string_view key) const {
  std::lock_guard lock(mutex_);
  ensureLoaded();
  return get(values_, key);
}

void UserDefaults::set(std::string_view key, Value value) {
  if (value.is_null()) return remove(key);
  // The file is a property list whose root dictionary takes one level: a value nested deeper
  // than the rest would not read back, and is refused whole rather than cut.
  if (plist::nestingDepth(value) > plist::kMaxNesting - 1) {
    log("UserDefaults: the value for \"%@\" is nested deeper than %d levels and is not stored", key,
        plist::kMaxNesting - 1);
    return;
  }
  std::lock_guard lock(mutex_);
  ensureLoaded();
  values_[std::string(key)] = std::move(value);
  changed_ = true;
}

void UserDefaults::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  ensureLoaded();
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  changed_ = true;
}

void UserDefaults::removeAll() {
  std::lock_guard lock(mutex_);
  ensureLoaded();
  if (values_.empty()) return;
  values_ = Value::object();
  changed_ = true;
}

bool UserDefaults::boolFor(std::string_view key) const { return boolValue(object(key)); }
std::int64_t UserDefaults::integerFor(std::string_view key) const { return longLongValue(object(key)); }
std::uint64_t UserDefaults::unsignedFor(std::string_view key) const { return unsignedValue(object(key)); }
double UserDefaults::doubleFor(std::string_view key) const { return doubleValue(object(key)); }
std::string UserDefaults::stringFor(std::string_view key) const { return textOf(object(key)); }
std::string UserDefaults::dataFor(std::string_view key) const { return dataValue(object(key)); }
std::optional<Date> UserDefaults::dateFor(std::string_view key) const { return dateValue(object(key)); }

// Settings are written on many small changes (the message version among them); a sync to the
// disk each time would bound message delivery by the disk. The rename still keeps the file whole.
bool UserDefaults::synchronize() {
  // Writes go one at a time, each with the values of its moment; readers and writers of the
  // values do not wait for the file.
  std::lock_guard writing(writeMutex_);
  std::string path;
  std::string bytes;
  {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    if (!changed_) return true;
    path = path_;
    bytes = plist::write(values_);
    changed_ = false;
  }
  const auto slash = path.rfind('/');
  if (!files::createDirectories(path.substr(0, slash)) || !files::writeAtomic(path, bytes, 0644, files::Durability::inKernel)) {
    std::lock_guard lock(mutex_);
    changed_ = true;  // still to be written
    return false;
  }
  return true;
}

void UserDefaults::reloadForTest() {
  std::lock_guard lock(mutex_);
  loaded_ = false;
  changed_ = false;
  values_ = Value::object();
}

}  // namespace foundation
