#pragma once

namespace house {

// Registers the house screens created by name (the find tab opens the house list by name),
// the archived reply models and the row layouts.
void registerClasses();

}  // namespace house
