// loopback_service [--port N] [--echo]
// Serves one or more clients on 127.0.0.1 until standard input closes or a signal stops it:
// answers heartbeats, and answers every request with code 200 (or, with --echo, sends every
// envelope back as it came).

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "tests/servicecore/loopback/LoopbackService.h"

int main(int argc, char** argv) {
  loopback::LoopbackService::Options options;
  bool echo = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      options.port = static_cast<uint16_t>(std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--echo") == 0) {
      echo = true;
    } else {
      std::fprintf(stderr, "usage: %s [--port N] [--echo]\n", argv[0]);
      return 2;
    }
  }
  options.keepFrames = false;
  auto service = loopback::LoopbackService::start(options);
  if (!service) {
    std::fprintf(stderr, "cannot listen on port %u\n", options.port);
    return 1;
  }
  service->onOtherTypes([echo](loopback::LoopbackLink& link, const MsgLiteInner& request) {
    if (echo) {
      link.sendEnvelope(request);
    } else if (request.has_clientno()) {
      link.reply(request, 200);
    }
  });
  std::printf("loopback service on %s:%u\n", service->host(), service->port());
  std::fflush(stdout);
  // Standard input closing (or Ctrl-D) ends the service; SIGINT and SIGTERM end the process.
  while (std::cin.get() != EOF) {
  }
  service->close();
  return 0;
}
