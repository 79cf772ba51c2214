#pragma once

#include <string>

// A demo account of a run (`velqo --demo [--user ID]`): one of the demo people counts as
// signed in, and the first demo account's chat store holds a few conversations the first time.
// Call before the application starts, with the sandbox in place.
namespace demo {

inline constexpr const char* kDemoUserId = "10001";

void signInDemoAccount(const std::string& userId);

}  // namespace demo
