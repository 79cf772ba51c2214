#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/object.h"
#include "platform/foundation/value.h"

namespace foundation {

// The keyed fields of one archived object, kept in the archive's own form: a JSON object
// {"$class": name, key: value...} in which data and dates are wrapped ({"$data": base64},
// {"$date": seconds}) and keys that begin with "$" get another "$", so that nothing of the
// caller's reads as a marker.
class Coder {
 public:
  Coder() = default;

  // Any value, data and dates included; a null value stores nothing.
  void encode(std::string_view key, Value value);
  // A nested object that supports Coding; null, or one that does not, stores nothing.
  void encodeObject(std::string_view key, const Object* object);

  // The value under key; null when absent.
  Value decode(std::string_view key) const;
  // The nested object under key, made through the class registry; null when absent.
  std::shared_ptr<Object> decodeObject(std::string_view key) const;
  bool contains(std::string_view key) const;

  // The archive form of an object; null when it does not support Coding.
  static Value archived(const Object& object);
  static std::shared_ptr<Object> unarchived(const Value& archived);

 private:
  Value fields_ = Value::object();
};

// Archiving support: encode() writes the fields under their keys, decode() reads them back into
// an object that the class registry has just made (constructor, didInit()). Classes that are
// archived must be registered (ClassRegistry::add<T>()).
class Coding {
 public:
  virtual ~Coding() = default;
  virtual void encode(Coder& coder) const = 0;
  virtual void decode(const Coder& coder) = 0;
};

namespace archive {

// The bytes of an archive of root (a JSON text); empty when root does not support Coding.
std::string archivedData(const Object& root);
// The object of an archive; null when the bytes are not one, or name a class that is not
// registered or does not support Coding.
std::shared_ptr<Object> unarchive(std::string_view data);
template <class T>
std::shared_ptr<T> unarchive(std::string_view data) {
  return std::dynamic_pointer_cast<T>(unarchive(data));
}

}  // namespace archive
}  // namespace foundation
