// Archived objects read back from the caches and user defaults: unarchived into a coding class
// with a nested object, then archived and unarchived again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/archive.h"
#include "platform/foundation/class_registry.h"

namespace {

class FuzzedRecord : public foundation::Object, public foundation::Coding {
  FOUNDATION_CLASS(FuzzedRecord)

 public:
  void encode(foundation::Coder& coder) const override {
    coder.encode("fields", fields);
    coder.encodeObject("next", next.get());
  }
  void decode(const foundation::Coder& coder) override {
    fields = coder.decode("fields");
    next = std::dynamic_pointer_cast<FuzzedRecord>(coder.decodeObject("next"));
  }

  foundation::Value fields;
  std::shared_ptr<FuzzedRecord> next;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool registered = (foundation::ClassRegistry::add<FuzzedRecord>(), true);
  (void)registered;
  const auto object = foundation::archive::unarchive(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!object) return 0;
  const std::string archived = foundation::archive::archivedData(*object);
  if (!archived.empty()) (void)foundation::archive::unarchive(archived);
  return 0;
}
