/*
 * Runs one child process at a time, with pid_ above 0 exactly while a started child is not yet
 * reaped.
 */
#include "tests/KRTiPhoneSDK/peer_process_fixture.h"

#include <signal.h>
#include <sys/wait.h>

#include "tests/KRTiPhoneSDK/device_fixture.h"

PeerProcess::~PeerProcess() { stop(); }

void PeerProcess::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = 0;
}

bool PeerProcess::start(const std::string& filter, const std::vector<std::string>& moreEnvironment) {
  const pid_t child = startThisTestBinary("--gtest_filter=" + filter, moreEnvironment);
  if (child <= 0) return false;
  pid_ = child;
  return true;
}

int PeerProcess::status() {
  int status = 0;
  if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return -1;
  // The child is reaped now, so stop() must not signal a number the system may reuse; later calls
  // return -1.
  pid_ = 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
