// The facade at the end of a process. A process may end with the facade still running (exit()
// from anywhere, a main that returns without shutting it down) or after main shut it down
// (resetShared(), as the app's main does); either way the statics of every file are destroyed
// after it, in an order no file controls. Each way runs in a child process, this test binary
// again, whose exit is checked: a crash or a sanitizer report at exit shows as a bad status.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/shared.h"
#include "tests/KRTiPhoneSDK/message_fixture.h"

namespace {

constexpr const char* kProcessEndVariable = "VELQO_PROCESS_END";
constexpr const char* kProcessEndFilter = "--gtest_filter=ProcessEndChild.LogsInSendsAndEnds";

// The child: a facade logged in over its own loopback service, a message sent to itself and
// handed back, the parse queue on its own thread; then the end the parent asked for.
class ProcessEndChild : public MessageTest {};

TEST_F(ProcessEndChild, LogsInSendsAndEnds) {
  const char* way = std::getenv(kProcessEndVariable);
  if (!way) GTEST_SKIP() << "run in a child process by ProcessEnd";
  logIn();
  std::vector<SendResult> sent;
  facade().messageManagerImp()->sendMessage(textTo(kAccount, "before the end"), {}, into(sent));
  ASSERT_TRUE(driveUntil(h(), [&] { return !sent.empty() && !listener_->live.empty(); }, 30));
  EXPECT_EQ(sent[0].code, 200);
  // From here on the facade's queues run by themselves, as in the app.
  dispatch::setManual(false);
  if (std::string(way) == "shut down by main") foundation::resetShared();
  // No teardown: the process ends here, with what is left still running.
  std::exit(::testing::Test::HasFailure() ? 3 : 0);
}

// The child's exit status, 128 + the signal that ended it, or -1 when it ran past `seconds`
// (it is killed then).
int childStatus(pid_t child, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) != child) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The child's environment for one way. A process left running ends with the threads of its
// jobs never joined, which is that way's point: ThreadSanitizer's report of finished threads
// nobody joined stays on for the way that shuts the facade down, and off for this one only.
std::vector<std::string> childEnvironment(const std::string& way) {
  std::vector<std::string> environment{std::string(kProcessEndVariable) + "=" + way};
  if (way == "left running") {
    const char* options = std::getenv("TSAN_OPTIONS");
    environment.push_back(std::string("TSAN_OPTIONS=") + (options ? options : "") + ":report_thread_leaks=0");
  }
  return environment;
}

TEST(ProcessEnd, TheFacadeEndsCleanlyEitherWay) {
  for (const char* way : {"left running", "shut down by main"}) {
    SCOPED_TRACE(way);
    const pid_t child = startThisTestBinary(kProcessEndFilter, childEnvironment(way));
    ASSERT_GT(child, 0);
    EXPECT_EQ(childStatus(child, 120), 0) << "3: the child's checks failed; above 128: a signal; -1: it hung";
  }
}

}  // namespace
