#pragma once

namespace discovery {

// Registers the discovery screens that are created by name (the tab list names them), the
// archived list models and the user row's layout file.
void registerClasses();

}  // namespace discovery
