#pragma once

// What ThreadSanitizer reports of a race committed on purpose, under the suppressions
// scripts/test gives it: a test binary runs one test of its own again in a child process, which
// commits the race only when kDeliberateRaceVariable is set, and reads what the child printed.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef __SANITIZE_THREAD__
inline constexpr bool kUnderThreadSanitizer = true;
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif

// Set in the child's environment: the racing test skips without it.
inline constexpr const char* kDeliberateRaceVariable = "VELQO_DELIBERATE_RACE";
// The child's exit status once ThreadSanitizer has reported.
inline constexpr int kRaceReportedStatus = 66;

inline bool deliberateRaceWanted() { return std::getenv(kDeliberateRaceVariable) != nullptr; }

struct DeliberateRaceRun {
  int status = -1;  // the child's exit status; -1 when it did not exit by itself
  std::string output;
};

// Runs the test `test` ("Suite.Name") of this binary alone in a child, with ThreadSanitizer
// reading `suppressions` and stopping at its first report. The rest of the environment is this
// process's, without the shard of ctest's that would leave the test out.
inline DeliberateRaceRun runDeliberateRace(const std::string& test, const std::string& suppressions) {
  const std::string command = std::string("env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_SHARD_STATUS_FILE ") +
                              kDeliberateRaceVariable + "=1 TSAN_OPTIONS=halt_on_error=1:exitcode=" +
                              std::to_string(kRaceReportedStatus) + ":suppressions=" + suppressions + " /proc/" +
                              std::to_string(getpid()) + "/exe --gtest_filter=" + test + " 2>&1";
  DeliberateRaceRun run;
  FILE* child = popen(command.c_str(), "r");
  if (!child) return run;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, child)) > 0;) run.output.append(buffer, got);
  const int status = pclose(child);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

// Whether the child ended at a data race report that names `file`, the racing test's own.
inline ::testing::AssertionResult raceReportedAt(const DeliberateRaceRun& run, const std::string& file) {
  if (run.status != kRaceReportedStatus) {
    return ::testing::AssertionFailure() << "the child's status " << run.status << ":\n" << run.output;
  }
  if (run.output.find("WARNING: ThreadSanitizer: data race") == std::string::npos ||
      run.output.find(file) == std::string::npos) {
    return ::testing::AssertionFailure() << "no data race reported at " << file << ":\n" << run.output;
  }
  return ::testing::AssertionSuccess();
}
