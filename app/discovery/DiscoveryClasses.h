#pragma once

namespace discovery {

// Registers the discovery screens that are created by name (the tab list names them).
void registerClasses();

}  // namespace discovery
