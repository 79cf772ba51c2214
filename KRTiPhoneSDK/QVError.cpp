#include "KRTiPhoneSDK/QVError.h"

#include <memory>

#include "KRTiPhoneSDK/QVDevice.h"
#include "platform/foundation/files.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/shared.h"
#include "platform/net/http_error.h"
#include "servicecore/source/qverrors.h"

namespace {

constexpr const char* kErrorDescriptionFile = "ErrorDescription.plist";

// The description of each code (keyed by its decimal text): the SDK bundle's table, or only
// "200" when the bundle has none. Read once, with the first error.
struct QVErrorDescriptions {
  foundation::Value table;

  QVErrorDescriptions() {
    const std::string path = QVDevice::getResourceBundlePath(kErrorDescriptionFile);
    const auto bytes = path.empty() ? std::nullopt : foundation::files::read(path);
    auto read = bytes ? foundation::plist::read(*bytes) : std::nullopt;
    if (read && read->is_object()) {
      table = std::move(*read);
    } else {
      table = foundation::Value{{"200", "成功"}};
    }
  }
};

std::string descriptionOf(int64_t code) {
  const auto descriptions = foundation::Shared<QVErrorDescriptions>::instance();
  const foundation::Value& text = foundation::get(descriptions->table, std::to_string(code));
  return text.is_string() ? text.get<std::string>() : std::string();
}

}  // namespace

QVError QVError::errorWithCode(int64_t code) {
  if (code == kCallReleaseReasonBase) code = 0;
  return QVError(code, descriptionOf(code));
}

QVError QVError::errorWithNSError(const net::Error& error) { return QVError(error.code, error.description); }
