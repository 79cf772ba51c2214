#include "servicecore/source/tcp/eXutils.h"

#include <cstdio>

int eXosip_get_addrinfo(addrinfo** result, const char* host, int port, int protocol) {
  *result = nullptr;
  if (!host || !*host) return EAI_NONAME;
  char service[16];
  std::snprintf(service, sizeof service, "%d", port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = protocol;
  hints.ai_flags = AI_NUMERICSERV;
  return getaddrinfo(host, service, &hints, result);
}

int _eXosip_getnameinfo(const sockaddr* address, socklen_t length, char* text,
                        std::size_t capacity) {
  return getnameinfo(address, length, text, static_cast<socklen_t>(capacity), nullptr, 0,
                     NI_NUMERICHOST);
}
