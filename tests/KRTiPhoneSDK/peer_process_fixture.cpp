#include "tests/KRTiPhoneSDK/peer_process_fixture.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

PeerProcess::~PeerProcess() { stop(); }

void PeerProcess::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = 0;
}

bool PeerProcess::start(const std::string& filter, const std::vector<std::string>& moreEnvironment) {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) return false;
  self[length] = '\0';
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  environment.insert(environment.end(), moreEnvironment.begin(), moreEnvironment.end());
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string filterArgument = "--gtest_filter=" + filter;
  char* argv[] = {self, filterArgument.data(), nullptr};
  return posix_spawn(&pid_, self, nullptr, nullptr, argv, envp.data()) == 0;
}

int PeerProcess::status() {
  int status = 0;
  if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return -1;
  pid_ = 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
