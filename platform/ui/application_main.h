#pragma once

#include <string_view>

namespace ui {

// The program's entry hands control here. The delegate is made by its class name (through
// foundation::ClassRegistry; the principal class name is accepted for the platform's
// signature, and only "" is known), the app launches, becomes active, and the main loop runs
// until Application::terminate(). Returns the process's exit status: 1 when the delegate class
// is unknown or launching failed.
int applicationMain(int argc, char** argv, std::string_view principalClassName, std::string_view delegateClassName);

}  // namespace ui
