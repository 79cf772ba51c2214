#pragma once

namespace economy {

// Registers the economy screens that are created by name (the coin store is opened by name
// from the home tab), the archived reply models and the row layouts.
void registerClasses();

}  // namespace economy
