#pragma once

namespace calls {

// Registers the call screens and models that are created by name (other subsystems open the
// call screen by its class name; the match models are archived).
void registerClasses();

}  // namespace calls
