#pragma once

#include <string>

namespace foundation::uuid {

// A new random (version 4) UUID in upper-case text form:
// "E621E1F8-C36C-495A-93FC-0C247A3E6E5F". Thread-safe.
std::string make();

}  // namespace foundation::uuid
