#pragma once

namespace chat {

// Registers the chat screens that are created by name (the tab list names the messages tab).
void registerClasses();

}  // namespace chat
