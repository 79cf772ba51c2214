#pragma once

namespace chat {

// Registers the chat screens that are created by name (the tab list names the messages tab) and
// installs the shell's link to chat (ChatLink).
void registerClasses();

}  // namespace chat
