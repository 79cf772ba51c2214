#include "platform/foundation/archive.h"

#include "platform/foundation/base64.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/json.h"

namespace foundation {
namespace {

constexpr std::string_view kClassKey = "$class";
constexpr std::string_view kDataKey = "$data";
constexpr std::string_view kDateKey = "$date";

std::string escapeKey(std::string_view key) {
  return key.starts_with('$') ? "$" + std::string(key) : std::string(key);
}

std::string unescapeKey(std::string_view key) {
  return std::string(key.starts_with("$$") ? key.substr(1) : key);
}

// Values in their archived form: JSON has no data or dates, and "$" keys are markers.
Value wrap(const Value& value) {
  if (auto date = dateValue(value)) return Value{{kDateKey, date->secondsSince1970}};
  if (value.is_binary()) return Value{{kDataKey, base64::encode(dataValue(value))}};
  if (value.is_array()) {
    Value array = Value::array();
    for (const auto& item : value) array.push_back(wrap(item));
    return array;
  }
  if (value.is_object()) {
    Value object = Value::object();
    for (const auto& [key, item] : value.items()) object[escapeKey(key)] = wrap(item);
    return object;
  }
  return value;
}

Value unwrap(const Value& value) {
  if (value.is_array()) {
    Value array = Value::array();
    for (const auto& item : value) array.push_back(unwrap(item));
    return array;
  }
  if (!value.is_object()) return value;
  if (value.size() == 1) {
    const auto& date = get(value, kDateKey);
    if (date.is_number()) return makeDate(Date{doubleValue(date)});
    const auto& data = get(value, kDataKey);
    if (data.is_string()) {
      if (auto bytes = base64::decode(data.get_ref<const std::string&>())) return makeData(*bytes);
    }
  }
  Value object = Value::object();
  for (const auto& [key, item] : value.items()) object[unescapeKey(key)] = unwrap(item);
  return object;
}

}  // namespace

void Coder::encode(std::string_view key, Value value) {
  if (!value.is_null()) fields_[escapeKey(key)] = wrap(value);
}

void Coder::encodeObject(std::string_view key, const Object* object) {
  if (!object) return;
  Value nested = archived(*object);
  if (!nested.is_null()) fields_[escapeKey(key)] = std::move(nested);
}

Value Coder::decode(std::string_view key) const { return unwrap(get(fields_, escapeKey(key))); }

std::shared_ptr<Object> Coder::decodeObject(std::string_view key) const {
  return unarchived(get(fields_, escapeKey(key)));
}

bool Coder::contains(std::string_view key) const { return fields_.contains(escapeKey(key)); }

Value Coder::archived(const Object& object) {
  const auto* coding = dynamic_cast<const Coding*>(&object);
  if (!coding) return Value();
  Coder coder;
  coding->encode(coder);
  Value result = Value::object();
  result[std::string(kClassKey)] = object.className();
  for (auto& [key, item] : coder.fields_.items()) result[key] = std::move(item);
  return result;
}

std::shared_ptr<Object> Coder::unarchived(const Value& archived) {
  const Value& name = get(archived, kClassKey);
  if (!name.is_string()) return nullptr;
  auto object = ClassRegistry::create(name.get_ref<const std::string&>());
  auto* coding = dynamic_cast<Coding*>(object.get());
  if (!coding) return nullptr;
  Coder coder;
  coder.fields_ = archived;
  coder.fields_.erase(std::string(kClassKey));
  coding->decode(coder);
  return object;
}

namespace archive {

std::string archivedData(const Object& root) {
  const Value archived = Coder::archived(root);
  return archived.is_null() ? std::string() : json::compact(archived);
}

std::shared_ptr<Object> unarchive(std::string_view data) {
  const auto archived = json::parse(data);
  return archived ? Coder::unarchived(*archived) : nullptr;
}

}  // namespace archive
}  // namespace foundation
