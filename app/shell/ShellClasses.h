#pragma once

namespace shell {

// Registers the app shell's classes that are created by name (the app delegate, archived
// models). The app entry and test fixtures call it before anything is unarchived.
void registerClasses();

}  // namespace shell
