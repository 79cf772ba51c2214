#include "platform/foundation/uuid.h"

#include <uuid/uuid.h>

namespace foundation::uuid {

std::string make() {
  uuid_t bytes;
  uuid_generate_random(bytes);
  char text[37];
  uuid_unparse_upper(bytes, text);
  return text;
}

}  // namespace foundation::uuid
