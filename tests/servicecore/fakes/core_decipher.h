#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The plain frame of a payload the core enciphered with its content cipher under its current
// key: what the loopback communication service's decipher option needs to read a client whose
// encryption is on.
std::string decipherAsCore(std::string_view payload, uint32_t plainLength);
