#pragma once

namespace account {

// Registers the account screens that are created by name (the tab list names the user centre)
// and installs the screens the shell opens (AccountLink).
void registerClasses();

}  // namespace account
