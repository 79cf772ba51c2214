#pragma once

#include <string>

// The result of a request to the communication client: 200 for success, else the failure's
// code, with a description for people.
struct QVError {
  int errorCode = 0;
  std::string errorDescription;
};

// The service core has not been created: nothing can be sent.
inline constexpr int kQVErrorCoreMissing = 171003;
