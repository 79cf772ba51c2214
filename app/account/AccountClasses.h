#pragma once

namespace account {

// Registers the account screens that are created by name (the tab list names the user centre).
void registerClasses();

}  // namespace account
