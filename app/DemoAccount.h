#pragma once

// The demo account of a run without servers (`velqo --demo`): a fixed user counts as signed in,
// and their chat store holds a few conversations the first time. Call before the application
// starts, with the sandbox in place.
namespace demo {

inline constexpr const char* kDemoUserId = "10001";

void signInDemoAccount();

}  // namespace demo
