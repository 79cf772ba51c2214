#pragma once

namespace account {

// Registers the account screens that are created by name (the tab list names the user centre;
// the shell opens the profile form).
void registerClasses();

}  // namespace account
