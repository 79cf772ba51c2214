#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// This test binary started again in a child process, running only the tests `filter` names, with
// this process's environment and some more entries ("NAME=value"): the other client of a test
// that needs two (the core and the media engine are one per process). Killed when it goes.
class PeerProcess {
 public:
  PeerProcess() = default;
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;
  ~PeerProcess();

  // False when it could not be started.
  bool start(const std::string& filter, const std::vector<std::string>& moreEnvironment);
  // Its exit status once it ended (128 when it did not exit by itself); -1 while it runs.
  int status();
  // Kills it and waits for its end. A test's TearDown calls it before its own world (service,
  // core) goes: a child still calling in could hold that teardown up for ever.
  void stop();

 private:
  pid_t pid_ = 0;
};
