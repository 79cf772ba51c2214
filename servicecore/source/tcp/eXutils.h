#pragma once

#include <netdb.h>
#include <sys/socket.h>

#include <cstddef>

// Address helpers of the transport.

// Resolves host and port for `protocol` (IPPROTO_TCP) into a list the caller frees with
// freeaddrinfo, in the resolver's order, IPv4 and IPv6 alike. Returns 0, or the resolver's
// error (EAI_*); a null or empty host is EAI_NONAME rather than the local host.
int eXosip_get_addrinfo(addrinfo** result, const char* host, int port, int protocol);

// The numeric text of an address ("127.0.0.1", "::1") into text: 0, or the EAI_* error.
int _eXosip_getnameinfo(const sockaddr* address, socklen_t length, char* text,
                        std::size_t capacity);
