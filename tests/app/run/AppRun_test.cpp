// The run command as README shows it: the app binary (velqo) started on its built bundle with
// the demo's servers (velqo_serve, on ports of its own), taking the README's actions, and the
// printed screen checked. Every wait is the app's own, bounded by a generous --patience; the
// test's bound on a whole run is larger still.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/app/run/StallingRelay.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kPatience = "60";
// Below ctest's bound on a test, above the patience of every action.
constexpr double kRunSeconds = 200;

// How often `part` occurs in `text`.
int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A process of this test, its output going to files.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& environment, const fs::path& out,
        const fs::path& err) {
    // The variables given replace those of this process by the same name.
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
      const std::string_view name(*entry, std::strcspn(*entry, "="));
      const bool replaced = std::any_of(environment.begin(), environment.end(), [name](const std::string& given) {
        return given.size() > name.size() && given.starts_with(name) && given[name.size()] == '=';
      });
      if (!replaced) env.emplace_back(*entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, args[0], &files, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
  }
  ~Child() { stop(); }

  bool started() const { return pid_ > 0; }
  // The exit status once it ended; -1 while it runs.
  int poll() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return pid_ <= 0 ? status_ : -1;
    pid_ = 0;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }
  // Waits for the end, at most `seconds`: the exit status, -1 when it was still running.
  int wait(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = poll();
    while (status < 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      status = poll();
    }
    return status;
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (wait(10) < 0) {
      kill(pid_, SIGKILL);
      wait(10);
    }
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// One folder per test: the demo's servers on ports of their own, and a bundle pointing at them.
class AppRun : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("app-run-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    serve_ = std::make_unique<Child>(
        std::vector<std::string>{VELQO_SERVE, "--ports", "0", "--bundle", VELQO_APP_BUNDLE, "--pictures",
                                 VELQO_DEMO_PICTURES, "--app-bundle", (folder_ / "bundle").string(), "--with-parent"},
        std::vector<std::string>{}, folder_ / "serve.out", folder_ / "serve.err");
    ASSERT_TRUE(serve_->started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (readText(folder_ / "serve.out").find("\nready\n") == std::string::npos) {
      ASSERT_LT(serve_->poll(), 0) << "the servers ended: " << readText(folder_ / "serve.err");
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the servers did not get ready";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  void TearDown() override {
    serve_.reset();
    // A failed run leaves its apps' sandboxes (their logs) and the servers' output to look into.
    if (HasFailure()) {
      std::fprintf(stderr, "kept: %s\n", folder_.c_str());
      return;
    }
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Starts the app as `name` (its own sandbox) with the arguments after "scripts/run", on the
  // bundle the servers wrote unless given another.
  std::unique_ptr<Child> startApp(const std::string& name, std::vector<std::string> arguments,
                                  const fs::path& bundle = {}) {
    arguments.insert(arguments.begin(), {VELQO_APP, "--print-screen", "--patience", kPatience});
    const fs::path sandbox = folder_ / ("sandbox-" + name);
    fs::create_directories(sandbox);
    const fs::path appBundle = bundle.empty() ? folder_ / "bundle" : bundle;
    return std::make_unique<Child>(
        arguments, std::vector<std::string>{"APP_BUNDLE=" + appBundle.string(), "APP_SANDBOX=" + sandbox.string()},
        folder_ / (name + ".out"), folder_ / (name + ".err"));
  }

  // The communication service's port, as the servers print it.
  uint16_t servicePort() const {
    const std::string out = readText(folder_ / "serve.out");
    const std::string said = "communication service: 127.0.0.1:";
    const size_t at = out.find(said);
    return at == std::string::npos ? 0 : static_cast<uint16_t>(std::atoi(out.c_str() + at + said.size()));
  }

  // A copy of the servers' bundle whose communication service is on `port` instead; empty when
  // it cannot be made.
  fs::path bundleWithServiceOn(uint16_t port) const {
    const fs::path bundle = folder_ / ("bundle-" + std::to_string(port));
    std::error_code error;
    fs::copy(folder_ / "bundle", bundle, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    // The servers wrote the address file itself, not a link to the built bundle's.
    const fs::path addresses = bundle / "KRTSDKBundle.bundle" / "ServerAddr.xml";
    std::string text = readText(addresses);
    const std::string service = "<port>" + std::to_string(servicePort()) + "</port>";
    const size_t at = text.find(service);
    if (error || at == std::string::npos) return {};
    text.replace(at, service.size(), "<port>" + std::to_string(port) + "</port>");
    std::ofstream(addresses) << text;
    return bundle;
  }

  RunResult finish(const std::string& name, Child& app) {
    RunResult result;
    result.status = app.wait(kRunSeconds);
    app.stop();
    result.out = readText(folder_ / (name + ".out"));
    result.err = readText(folder_ / (name + ".err"));
    return result;
  }

  // Waits until the servers say that `account` signed in, while the app `name` runs.
  void awaitSignIn(const std::string& name, Child& app, const std::string& account) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    while (readText(folder_ / "serve.out").find("signed in: " + account) == std::string::npos) {
      ASSERT_LT(app.poll(), 0) << readText(folder_ / (name + ".err"));
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << account << "'s app did not sign in";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  RunResult run(const std::string& name, const std::vector<std::string>& arguments) {
    auto app = startApp(name, arguments);
    return finish(name, *app);
  }

  void checkExample(const std::vector<std::string>& arguments, const std::vector<std::string>& shown);
  void exchangeATextAndAVoiceCall(const fs::path& calleeBundle);

  // Whether README shows the command "scripts/run <arguments>" (an argument with a blank in
  // double quotes).
  static bool readmeShows(const std::vector<std::string>& arguments) {
    std::string command = "scripts/run";
    for (const auto& argument : arguments) {
      command += argument.find(' ') == std::string::npos ? " " + argument : " \"" + argument + "\"";
    }
    return readText(fs::path(VELQO_SOURCE_DIR) / "README.md").find(command) != std::string::npos;
  }

  fs::path folder_;
  std::unique_ptr<Child> serve_;
};

// A README example, run: its screen shows each of `shown`.
void AppRun::checkExample(const std::vector<std::string>& arguments, const std::vector<std::string>& shown) {
  EXPECT_TRUE(readmeShows(arguments)) << "README shows the example as it is run here";
  const RunResult result = run("example", arguments);
  ASSERT_EQ(result.status, 0) << result.err;
  for (const auto& text : shown) EXPECT_NE(result.out.find(text), std::string::npos) << text << "\n" << result.out;
}

TEST_F(AppRun, AChatAndATextSent) {
  checkExample({"--demo", "tab:1", "tap:小雨", "tap:short_message", "type:你好", "return", "see:你好"},
               {"ChatViewTextCell", "text=\"你好\"", "image=\"chat_sender_bg\""});
}

// The demo's first conversations come from people who have pictures, as the servers tell: in a
// new sandbox the chat shows hers beside her messages and the user's own beside the one sent.
TEST_F(AppRun, ANewSandboxsChatShowsEveryonesPicture) {
  const RunResult result =
      run("pictures", {"--demo", "tab:1", "tap:小雨", "tap:short_message", "type:你好", "return", "see:你好"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(count(result.out, ", {40, 40}}"), 3) << "a portrait beside each of the three messages\n" << result.out;
  EXPECT_EQ(count(result.out, "{40, 40}} image=\"logo\""), 0) << result.out;
}

TEST_F(AppRun, AVoiceCallPlaced) {
  checkExample({"--demo", "tab:1", "tap:小雨", "tap:answer_the_phone", "see:网络正在连接"},
               {"text=\"挂断\"", "text=\"小雨\""});
}

TEST_F(AppRun, TheGiftPickerOnSomeonesPage) {
  checkExample({"--demo", "tab:0", "row:0", "tap:gift_send", "see:玫瑰"}, {"text=\"玫瑰\"", "text=\"赠送\""});
}

TEST_F(AppRun, TheWealthRanking) {
  checkExample({"--demo", "tab:2", "tap:富豪榜", "see:富豪值"}, {"selected=\" 富豪榜 \"", "富豪值:"});
}

TEST_F(AppRun, AChoiceOnTheChatsMenuSheet) {
  checkExample({"--demo", "tab:1", "tap:小雨", "tap:more_icon", "tap:加入黑名单", "see:已加入黑名单"},
               {"AlertView title=\"提示\" message=\"已加入黑名单\""});
}

TEST_F(AppRun, ARandomCall) {
  checkExample({"--demo", "tab:5", "drag:Telephone:-200,0", "see:前方排队人数"}, {"前方排队人数"});
}

TEST_F(AppRun, AShakeForCoins) {
  checkExample({"--demo", "tab:3", "tap:摇一摇", "shake", "see:换个姿势继续摇"}, {"换个姿势继续摇"});
}

TEST_F(AppRun, ThreeShakesThenTheDaysLimit) {
  std::vector<std::string> arguments{"--demo", "tab:3", "tap:摇一摇"};
  for (int shake = 0; shake < 3; ++shake) {
    for (const char* step : {"shake", "see:换个姿势继续摇", "tap:160,450", "wait:1"}) arguments.emplace_back(step);
  }
  arguments.insert(arguments.end(), {"shake", "see:每天最多可摇3次"});
  checkExample(arguments, {"AlertView title=\"\" message=\"每天最多可摇3次，您今天的机会已经使用完毕\" button=\"我知道了\""});
}

TEST_F(AppRun, SeeFindsAPlaceholderAsTapDoes) {
  const RunResult result = run("placeholder", {"--demo", "tab:1", "tap:小雨", "tap:short_message", "see:请输入聊天内容"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("placeholder=\"请输入聊天内容\""), std::string::npos) << result.out;
}

TEST_F(AppRun, MistakenArgumentsAreRefusedWithAMessage) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"--tab", "9"}, "--tab 9: no such tab (0 to 5)"},
      {{"--demo", "--user", "99999"}, "--user 99999: no such demo account (10001 演示用户, 20001 小雨"},
      {{"--demo", "--user", "abc"}, "--user abc: no such demo account"},
      {{"--demo", "drag:Telephone"}, "drag needs where from and how far"},
  };
  for (const auto& c : cases) {
    const RunResult result = run("mistaken", c.arguments);
    EXPECT_EQ(result.status, 2) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

TEST_F(AppRun, ATabOrRowThatIsNotThereFailsAtOnce) {
  // The patience would let each wait a minute.
  for (const char* action : {"tab:9", "row:99"}) {
    const auto started = std::chrono::steady_clock::now();
    const RunResult result = run("missing", {"--demo", "--tab", "1", action});
    EXPECT_EQ(result.status, 1) << action;
    EXPECT_NE(result.err.find(std::string(action) + ": the "), std::string::npos) << result.err;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(50)) << action;
  }
}

TEST_F(AppRun, TheRunCommandTellsItsUsage) {
  Child help({"/bin/bash", std::string(VELQO_SOURCE_DIR) + "/scripts/run", "--help"}, {}, folder_ / "help.out",
             folder_ / "help.err");
  ASSERT_EQ(help.wait(30), 0) << readText(folder_ / "help.err");
  const std::string usage = readText(folder_ / "help.out");
  for (const char* part : {"usage: scripts/run", "--attach", "--ports P", "drag:FROM:DX,DY", "shake"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part << "\n" << usage;
  }
}

// The lowest port the system hands out to connections of its own (the start of its ephemeral
// range): ports from there on may be taken at any moment by some process's connection.
int firstEphemeralPort() {
  std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
  int first = 0;
  return range >> first && first > 0 ? first : 32768;
}

// Five ports in a row held by this process, as a scripts/serve on them would: listening, never
// answering. Closed with the object. Below the ephemeral range, so that ports found free stay
// free until the servers of a test take them (a busy machine's connections took them between).
class HeldPorts {
 public:
  HeldPorts() {
    // Bases 20000, 20005, ... up to the last five below the range, tried from one of this
    // process's own (a multiple of ten) round to the one before it.
    const int bases = (std::max(firstEphemeralPort(), 20100) - 20005) / 5 + 1;
    const int first = getpid() % (bases / 2) * 2;
    for (int tried = 0; sockets_.size() < 5 && tried < bases; ++tried) {
      release();
      base_ = 20000 + (first + tried) % bases * 5;
      for (int port = base_; port < base_ + 5; ++port) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
          if (fd >= 0) close(fd);
          break;
        }
        sockets_.push_back(fd);
      }
    }
  }
  ~HeldPorts() { release(); }
  HeldPorts(const HeldPorts&) = delete;
  HeldPorts& operator=(const HeldPorts&) = delete;

  bool held() const { return sockets_.size() == 5; }
  int base() const { return base_; }
  void release() {
    for (int fd : sockets_) close(fd);
    sockets_.clear();
  }

 private:
  std::vector<int> sockets_;
  int base_ = 0;
};

// scripts/run checks what it is asked before it starts anything: options before the ports (taken
// here, as by a scripts/serve running there), demo accounts before a sandbox is made, and with
// --attach whether the servers answer.
TEST_F(AppRun, TheRunCommandRefusesBeforeItStartsAnything) {
  HeldPorts ports;
  ASSERT_TRUE(ports.held());
  const std::string base = std::to_string(ports.base());
  const fs::path build = VELQO_BUILD_DIR;
  // What a scripts/serve on those ports leaves for --attach runs (and leaves when it stops).
  const fs::path stale = build / "app" / ("bundle-ports-" + base);
  fs::create_directories(stale);
  std::ofstream(stale / "AppSettings.plist") << "";
  const auto runCommand = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"/bin/bash", std::string(VELQO_SOURCE_DIR) + "/scripts/run", "--ports", base});
    Child command(arguments, {"BUILD_DIR=" + build.string()}, folder_ / "command.out", folder_ / "command.err");
    RunResult result;
    result.status = command.wait(kRunSeconds);
    result.err = readText(folder_ / "command.err");
    return result;
  };
  const struct {
    std::vector<std::string> arguments;
    int status;
    const char* message;
    const char* sandbox;
  } cases[] = {
      {{"--foo", "--demo"}, 2, "unknown option --foo", ""},
      {{"--demo", "--user", "99999"}, 2, "--user 99999: no such demo account", "-99999"},
      {{"--demo", "--user", "abc", "tab:1"}, 2, "--user abc: no such demo account", "-abc"},
      {{"--demo", "tap:"}, 2, "tap needs a value", ""},
      {{"--attach", "--demo", "--user", "20001"},
       1,
       "what listens there does not answer as they do, and no scripts/serve of those ports runs or is starting",
       "-20001"},
  };
  for (const auto& c : cases) {
    const RunResult result = runCommand(c.arguments);
    EXPECT_EQ(result.status, c.status) << c.message << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(build / ("sandbox-ports-" + base + c.sandbox))) << c.message;
  }
  // A scripts/serve that has stopped: nothing listens at all.
  ports.release();
  const RunResult stopped = runCommand({"--attach", "--demo", "tab:0"});
  EXPECT_EQ(stopped.status, 1) << stopped.err;
  EXPECT_NE(stopped.err.find("the demo's servers do not answer on 127.0.0.1 ports " + base + " to "), std::string::npos)
      << stopped.err;
  EXPECT_NE(stopped.err.find(": nothing listens there, and no scripts/serve of those ports runs or is starting in "),
            std::string::npos)
      << stopped.err;
  EXPECT_NE(stopped.err.find("start `scripts/serve --ports " + base + "` first"), std::string::npos) << stopped.err;
  EXPECT_FALSE(fs::exists(build / ("sandbox-ports-" + base)));
  fs::remove_all(stale);
}

// While another command builds in the tree (scripts/test holds its lock for its build), a run
// waits, says whose build it waits for and how to run beside it, then every 30 s how far that
// build has come, and builds there only once that build has ended.
TEST_F(AppRun, TheRunCommandWaitsForABuildUnderWayInItsTree) {
  const fs::path build = VELQO_BUILD_DIR;
  struct HeldLock {
    int fd;
    ~HeldLock() { release(); }
    void release() {
      if (fd >= 0) close(fd);
      fd = -1;
    }
  } lock{open((build / ".build.lock").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)};
  ASSERT_GE(lock.fd, 0);
  ASSERT_EQ(flock(lock.fd, LOCK_EX), 0);
  ASSERT_EQ(ftruncate(lock.fd, 0), 0);
  const std::string holder = "the build of this test\n";
  ASSERT_EQ(write(lock.fd, holder.data(), holder.size()), static_cast<ssize_t>(holder.size()));

  // A run the app refuses: once built, it ends at once.
  Child command({"/bin/bash", std::string(VELQO_SOURCE_DIR) + "/scripts/run", "--demo", "--user", "99999"},
                {"BUILD_DIR=" + build.string()}, folder_ / "command.out", folder_ / "command.err");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (readText(folder_ / "command.err").find("scripts/run waits until that build ends") == std::string::npos) {
    ASSERT_LT(command.poll(), 0) << "the run went on beside the build:\n" << readText(folder_ / "command.err");
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the run did not say that it waits";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_NE(readText(folder_ / "command.err").find("is being built by the build of this test"), std::string::npos)
      << readText(folder_ / "command.err");
  EXPECT_NE(readText(folder_ / "command.err").find(" BUILD_DIR="), std::string::npos) << readText(folder_ / "command.err");
  // The build's ninja reaches step 120 of 381.
  std::ofstream(build / ".build-progress") << "120/381\n";
  const auto noteDue = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (readText(folder_ / "command.err").find("still waits") == std::string::npos) {
    ASSERT_LT(command.poll(), 0) << readText(folder_ / "command.err");
    ASSERT_LT(std::chrono::steady_clock::now(), noteDue) << "no word of the wait after 30 s";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(readText(folder_ / "command.err").find("(step 120 of 381, 31%, 0 min 30 s waited)"), std::string::npos)
      << readText(folder_ / "command.err");
  EXPECT_LT(command.poll(), 0) << "it waits while the build goes on";

  lock.release();
  EXPECT_EQ(command.wait(kRunSeconds), 2);
  EXPECT_NE(readText(folder_ / "command.err").find("--user 99999: no such demo account"), std::string::npos)
      << readText(folder_ / "command.err");
}

// The velqo_serve process on the ports from `base` on; 0 when none runs.
pid_t serverOn(const std::string& base) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string command = readText(entry.path() / "cmdline");
    if (command.find("velqo_serve") != std::string::npos &&
        command.find(std::string("--ports") + '\0' + base + '\0') != std::string::npos) {
      return static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
    }
  }
  return 0;
}

// Whether the process has a termination signal waiting to be handled.
bool terminationPending(pid_t pid) {
  std::istringstream status(readText(fs::path("/proc") / std::to_string(pid) / "status"));
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("ShdPnd:") && !line.starts_with("SigPnd:")) continue;
    if (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGTERM - 1))) return true;
  }
  return false;
}

// scripts/run on ports of its own (from `base`) with its demo's servers held stopped once
// ready, so that they leave unanswered the signal to end that the run sends them as it ends.
// Returns the servers' process once that signal waits for them; 0 when it never came (the test
// has failed then). What the run made in the build tree goes with the object.
//
// The app reads its actions from a pipe that this object writes only when it says so: the app
// checks them before the servers start, and takes them once they are ready, so that the servers
// are caught between their ready and the app's end however slowly this test is scheduled.
class DeafServersRun {
 public:
  DeafServersRun(const fs::path& folder, const std::string& base) : base_(base), actions_(folder / "actions") {
    fs::remove(actions_);
    if (mkfifo(actions_.c_str(), 0600) != 0) ADD_FAILURE() << "no pipe for the actions at " << actions_;
    command_ = std::make_unique<Child>(
        std::vector<std::string>{"/bin/bash", std::string(VELQO_SOURCE_DIR) + "/scripts/run", "--ports", base,
                                 "--patience", "2", "--demo", "--actions", actions_.string()},
        std::vector<std::string>{"BUILD_DIR=" + build_.string()}, folder / "command.out", folder / "command.err");
    err_ = folder / "command.err";
  }
  ~DeafServersRun() {
    releaseServers();
    command_.reset();
    for (const fs::path& made : {build_ / ("sandbox-ports-" + base_), build_ / "app" / ("bundle-ports-" + base_), log()}) {
      fs::remove_all(made);
    }
    fs::remove(actions_);
  }
  DeafServersRun(const DeafServersRun&) = delete;
  DeafServersRun& operator=(const DeafServersRun&) = delete;

  pid_t holdServers() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    if (!giveActions(deadline)) {
      ADD_FAILURE() << "the run did not check its actions: " << readText(err_);
      return 0;
    }
    while (!server_ || readText(log()).find("\nready\n") == std::string::npos) {
      if (command_->poll() >= 0 || std::chrono::steady_clock::now() >= deadline) {
        ADD_FAILURE() << "the servers did not get ready: " << readText(err_);
        return 0;
      }
      server_ = serverOn(base_);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(server_, SIGSTOP);
    actionsGiven_ = std::chrono::steady_clock::now();
    if (!giveActions(deadline)) {
      ADD_FAILURE() << "the app did not take its actions: " << readText(err_);
      return 0;
    }
    while (!terminationPending(server_)) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ADD_FAILURE() << "the run did not tell its servers to end";
        return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return server_;
  }
  // Lets the held servers go on, only while they are still this run's: once they ended, their
  // number may be another process's (the stopped servers of a test beside this one).
  void releaseServers() {
    if (server_ && serverOn(base_) == server_) kill(server_, SIGCONT);
  }
  Child& command() { return *command_; }
  std::string err() const { return readText(err_); }
  // Just before the app had its actions: the run told its servers to end after this.
  std::chrono::steady_clock::time_point actionsGiven() const { return actionsGiven_; }

 private:
  fs::path log() const { return build_ / ("serve-" + base_ + ".log"); }
  // Writes the actions to the next reader of the pipe, once one opens it; false when none came.
  bool giveActions(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      const int pipe = open(actions_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (pipe >= 0) {
        const std::string actions = "print\n";
        const bool written = write(pipe, actions.data(), actions.size()) == static_cast<ssize_t>(actions.size());
        close(pipe);
        return written;
      }
      if (errno != ENXIO || command_->poll() >= 0 || std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  const fs::path build_ = VELQO_BUILD_DIR;
  std::string base_;
  fs::path actions_;
  fs::path err_;
  std::unique_ptr<Child> command_;
  pid_t server_ = 0;
  std::chrono::steady_clock::time_point actionsGiven_;
};

std::string freeBase() {
  HeldPorts ports;
  EXPECT_TRUE(ports.held());
  return std::to_string(ports.base());
}

// scripts/run returns only once the servers it started have ended, so that a run started next
// finds their ports free. Its servers are held stopped here when it tells them to end: it must
// wait for them (it returned at once, leaving them to end later).
TEST_F(AppRun, TheRunCommandReturnsOnceItsServersHaveEnded) {
  const std::string base = freeBase();
  DeafServersRun run(folder_, base);
  const pid_t server = run.holdServers();
  ASSERT_NE(server, 0);
  // Time enough for a command that does not wait to have ended.
  const bool returnedFirst = run.command().wait(1) >= 0;
  run.releaseServers();
  EXPECT_FALSE(returnedFirst) << "scripts/run returned while its servers still ran";
  EXPECT_EQ(run.command().wait(kRunSeconds), 0) << run.err();
  EXPECT_EQ(serverOn(base), 0);
}

// Servers that never end when told are killed ten seconds after, by the clock: the run counted
// turns of its waiting loop, which on a loaded machine took it 53 s. The run told them after the
// app had its actions and before this test saw the signal waiting, so that however late this
// test runs, the ten seconds lie within what it measures from the first and beyond what it
// measures from the second.
TEST_F(AppRun, TheRunCommandKillsServersDeafToItsEndTenSecondsOn) {
  const std::string base = freeBase();
  DeafServersRun run(folder_, base);
  ASSERT_NE(run.holdServers(), 0);
  const auto seen = std::chrono::steady_clock::now();
  EXPECT_EQ(run.command().wait(kRunSeconds), 0) << run.err();
  const auto ended = std::chrono::steady_clock::now();
  const auto seconds = [](auto duration) { return std::chrono::duration<double>(duration).count(); };
  EXPECT_GE(seconds(ended - run.actionsGiven()), 9.9);  // the run reads the wall clock, this the steady one
  EXPECT_LT(seconds(ended - seen), 15.0) << "it waited " << seconds(ended - seen) << " s after the signal";
  EXPECT_EQ(serverOn(base), 0);
}

// The options that give a command the ports from `base` on.
std::vector<std::string> portsFrom(const std::string& base) { return {"--ports", base}; }

// scripts/serve on the ports from `base` in the tests' build tree, with `environment`, given
// `ports` (the ports from `base`, or none where `scripts` serve there by default); what it
// leaves there goes with the object.
class ServeCommand {
 public:
  ServeCommand(const fs::path& folder, const std::string& base, std::vector<std::string> environment,
               const std::vector<std::string>& ports, const fs::path& scripts = fs::path(VELQO_SOURCE_DIR) / "scripts")
      : base_(base), out_(folder / "serve-command.out") {
    environment.push_back("BUILD_DIR=" + build_.string());
    std::vector<std::string> arguments{"/bin/bash", (scripts / "serve").string()};
    arguments.insert(arguments.end(), ports.begin(), ports.end());
    command_ = std::make_unique<Child>(arguments, environment, out_, folder / "serve-command.err");
  }
  ~ServeCommand() {
    command_.reset();
    for (const std::string& name : {".serve-" + base_ + ".lock", "serve-" + base_ + ".out", "app/bundle-ports-" + base_}) {
      std::error_code ignored;
      fs::remove_all(build_ / name, ignored);
    }
  }
  ServeCommand(const ServeCommand&) = delete;
  ServeCommand& operator=(const ServeCommand&) = delete;

  // What it says of itself in its tree: who it is, then whether it builds or starts its servers.
  std::string lock() const { return readText(build_ / (".serve-" + base_ + ".lock")); }
  std::string said() const { return readText(out_); }

 private:
  const fs::path build_ = VELQO_BUILD_DIR;
  std::string base_;
  fs::path out_;
  std::unique_ptr<Child> command_;
};

// A run attached to the servers of `ports` (as ServeCommand's), showing the home list they fill.
std::unique_ptr<Child> attachedRun(const fs::path& folder, const std::vector<std::string>& ports,
                                   const fs::path& scripts = fs::path(VELQO_SOURCE_DIR) / "scripts") {
  fs::create_directories(folder / "sandbox-attached");
  std::vector<std::string> arguments{"/bin/bash", (scripts / "run").string(), "--attach"};
  arguments.insert(arguments.end(), ports.begin(), ports.end());
  arguments.insert(arguments.end(), {"--patience", kPatience, "--demo", "--tab", "0", "see:小雨"});
  return std::make_unique<Child>(arguments,
                                 std::vector<std::string>{"BUILD_DIR=" + std::string(VELQO_BUILD_DIR),
                                                          "APP_SANDBOX=" + (folder / "sandbox-attached").string()},
                                 folder / "attached.out", folder / "attached.err");
}

// README's two terminals pasted into one: scripts/serve started in the background, and at once
// a run attached to its ports, which goes through once its servers are ready.
TEST_F(AppRun, ARunAttachedAsItsServeStartsGoesThrough) {
  const std::string base = freeBase();
  ServeCommand serve(folder_, base, {}, portsFrom(base));
  auto run = attachedRun(folder_, portsFrom(base));
  ASSERT_EQ(run->wait(kRunSeconds), 0) << readText(folder_ / "attached.err") << "\nscripts/serve said:\n" << serve.said();
  EXPECT_NE(readText(folder_ / "attached.out").find("text=\"小雨\""), std::string::npos) << readText(folder_ / "attached.out");
}

// A copy of the scripts in `folder` whose default ports are those from `base`: the way README's
// commands take without --ports, on ports this test may use (README's own may be served by
// anyone on this machine). Empty when the default is not where it was looked for.
fs::path scriptsServingByDefault(const fs::path& folder, const std::string& base) {
  const fs::path scripts = folder / "scripts";
  std::error_code error;
  fs::copy(fs::path(VELQO_SOURCE_DIR) / "scripts", scripts, fs::copy_options::recursive, error);
  const fs::path lock = scripts / "lib" / "serve-lock.sh";
  std::string text = readText(lock);
  const std::string builtIn = "\ndemo_base_port=18081\n";
  const size_t at = text.find(builtIn);
  if (error || at == std::string::npos) return {};
  text.replace(at, builtIn.size(), "\ndemo_base_port=" + base + "\n");
  std::ofstream(lock) << text;
  return scripts;
}

// README's two terminals as printed, without --ports: scripts/serve and, at once, a run attached
// to it run the app against its servers, through the bundle it wrote for its ports.
TEST_F(AppRun, ARunAttachedWithoutPortsAsItsServeStartsGoesThrough) {
  EXPECT_NE(readText(fs::path(VELQO_SOURCE_DIR) / "README.md").find("    scripts/serve &\n    scripts/run --attach --demo "),
            std::string::npos);
  const std::string base = freeBase();
  const fs::path scripts = scriptsServingByDefault(folder_, base);
  ASSERT_FALSE(scripts.empty()) << "no default ports found in the scripts";
  ServeCommand serve(folder_, base, {}, {}, scripts);
  auto run = attachedRun(folder_, {}, scripts);
  ASSERT_EQ(run->wait(kRunSeconds), 0) << readText(folder_ / "attached.err") << "\nscripts/serve said:\n" << serve.said();
  EXPECT_NE(readText(folder_ / "attached.out").find("text=\"小雨\""), std::string::npos) << readText(folder_ / "attached.out");
  EXPECT_NE(serve.said().find("application server: http://127.0.0.1:" + base + "/ "), std::string::npos) << serve.said();
  EXPECT_NE(serve.said().find("app bundle: " + std::string(VELQO_BUILD_DIR) + "/app/bundle-ports-" + base),
            std::string::npos)
      << serve.said();
}

// A serve held before its build (in its package check, a stand-in dpkg-query that waits for a
// file) while a run attached to its ports looks: the run says in one line that it waits, and goes
// through once the serve has gone on and its servers are ready.
TEST_F(AppRun, ARunAttachedWaitsForItsServeOnItsWay) {
  const fs::path standIns = folder_ / "stand-ins";
  const fs::path goOn = folder_ / "go-on";
  fs::create_directories(standIns);
  std::ofstream(standIns / "dpkg-query") << "#!/bin/sh\n"
                                            "deadline=$(($(date +%s) + 200))\n"
                                            "while [ ! -e \"$HOLD_UNTIL\" ] && [ \"$(date +%s)\" -lt \"$deadline\" ]; do sleep 0.05; done\n"
                                            "exec /usr/bin/dpkg-query \"$@\"\n";
  fs::permissions(standIns / "dpkg-query", fs::perms::owner_all);
  struct LetGo {
    fs::path file;
    ~LetGo() { std::ofstream(file) << ""; }
  } letGo{goOn};

  const std::string base = freeBase();
  const char* path = std::getenv("PATH");
  ServeCommand serve(folder_, base,
                     {"PATH=" + standIns.string() + ":" + (path ? path : "/usr/bin:/bin"), "HOLD_UNTIL=" + goOn.string()},
                     portsFrom(base));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  while (serve.lock().find("\nbuilding\n") == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the serve did not say it builds: " << serve.said();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  auto run = attachedRun(folder_, portsFrom(base));
  while (readText(folder_ / "attached.err").find("scripts/run waits for them, up to 10 min") == std::string::npos) {
    ASSERT_LT(run->poll(), 0) << "the run did not wait: " << readText(folder_ / "attached.err");
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the run did not say that it waits";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::ofstream(goOn) << "";
  ASSERT_EQ(run->wait(kRunSeconds), 0) << readText(folder_ / "attached.err") << "\nscripts/serve said:\n" << serve.said();
  EXPECT_EQ(count(readText(folder_ / "attached.err"), "scripts/run waits for them"), 1) << readText(folder_ / "attached.err");
  EXPECT_NE(readText(folder_ / "attached.err").find("scripts/serve --ports " + base + " (process "), std::string::npos)
      << "it names the serve it waits for";
  EXPECT_NE(readText(folder_ / "attached.out").find("text=\"小雨\""), std::string::npos) << readText(folder_ / "attached.out");
}

TEST_F(AppRun, TheServersSayEverySignIn) {
  for (int times = 1; times <= 2; ++times) {
    auto app = startApp("twice", {"--demo", "--user", "20003", "tab:1", "wait:200"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    while (count(readText(folder_ / "serve.out"), "signed in: 20003 晓晓") < times) {
      ASSERT_LT(app->poll(), 0) << readText(folder_ / "twice.err");
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "sign-in " << times << " not told";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    app->stop();
  }
}

TEST_F(AppRun, SigningInOnTheForm) {
  checkExample({"tap:请输入手机号码", "type:13800010001", "tap:请输入密码", "type:demo1234", "tap:登录", "see:小雨"},
               {"text=\"小雨\"", "TabBar"});
}

TEST_F(AppRun, GiftsUntilTheCoinsRunOutThenTheWallet) {
  checkExample({"--demo", "tab:1", "tap:小雨", "tap:gift", "tap:gift_8", "tap:赠送", "see:城堡", "tap:gift", "tap:gift_8",
                "tap:赠送", "see:当前金币不足", "tap:取消", "back", "tab:4", "tap: 金币：574", "see:赠送城堡x1"},
               {"text=\"574\"", "text=\"赠送城堡x1\"", "text=\"-1314\""});
}

TEST_F(AppRun, WithTheServersStoppedTheUserCentreKeepsWhatItLastKnew) {
  const RunResult first = run("centre", {"--demo", "tab:4", "see:26岁"});
  ASSERT_EQ(first.status, 0) << first.err;
  serve_.reset();
  const RunResult offline = run("centre", {"--demo", "tab:4"});
  ASSERT_EQ(offline.status, 0) << offline.err;
  EXPECT_NE(offline.out.find("text=\"26岁\""), std::string::npos) << offline.out;
  EXPECT_EQ(offline.out.find("text=\"0岁\""), std::string::npos);
  EXPECT_EQ(offline.out.find("普通用户"), std::string::npos) << "the demo user is a VIP";
}

TEST_F(AppRun, TheHomeTabListsPeopleWithPictures) {
  const std::vector<std::string> arguments{"--demo", "--tab", "0", "--png", "home.png"};
  EXPECT_TRUE(readmeShows(arguments));
  auto args = arguments;
  args.back() = (folder_ / "home.png").string();
  const RunResult result = run("home", args);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("PersonCell"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("text=\"小雨\""), std::string::npos);
  EXPECT_NE(result.out.find("text=\"喜欢下雨天和老歌\""), std::string::npos);
  EXPECT_GT(fs::file_size(folder_ / "home.png"), 10000u);
  EXPECT_EQ(result.err.find("grey boxes"), std::string::npos) << result.err;
}

TEST_F(AppRun, NoTabAndNotTheChatScreenShowsAGreyBox) {
  std::vector<std::string> arguments{"--demo"};
  for (const char* tab : {"0", "1", "2", "3", "4"}) {
    arguments.push_back(std::string("tab:") + tab);
    arguments.push_back("png:" + (folder_ / (std::string("tab") + tab + ".png")).string());
  }
  for (const char* step : {"tab:1", "tap:小雨", "see:晚上一起听歌吗"}) arguments.emplace_back(step);
  arguments.push_back("png:" + (folder_ / "chat.png").string());
  const RunResult result = run("tabs", arguments);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err.find("grey boxes"), std::string::npos) << result.err;
  EXPECT_TRUE(fs::exists(folder_ / "chat.png"));
}

// README's two-terminal block, run: 小雨's app on `calleeBundle`, the demo user's on the servers'.
void AppRun::exchangeATextAndAVoiceCall(const fs::path& calleeBundle) {
  // 小雨 answers the call as soon as it rings: the text comes first, but the incoming call's
  // screen may cover her list before she has seen it (both reach her at once after a stall).
  // She prints no screen the other app can replace while the print waits for quiet, and she
  // stays on the call until the caller hangs up (the rating screen), however long; back on her
  // list, the text is there.
  const std::vector<std::string> called{"--demo",         "--user",       "20001",    "--patience",
                                        "120",            "tab:1",        "tap:answer_the_phone", "see:00:03",
                                        "print",          "see:通话评价", "tap:focus_on_3",       "see:晚安"};
  const std::vector<std::string> calling{"--demo",           "tab:1", "tap:小雨",    "tap:short_message", "type:晚安",
                                         "return",           "see:晚安", "back",    "tap:小雨",       "tap:answer_the_phone",
                                         "see:00:05",        "print",
                                         "tap:off_the_phone", "see:通话评价"};
  for (const auto* arguments : {&called, &calling}) {
    std::vector<std::string> shown{"--attach"};
    shown.insert(shown.end(), arguments->begin(), arguments->end());
    EXPECT_TRUE(readmeShows(shown));
  }

  // 小雨's app logs in on the messages tab; the servers say when she is there.
  auto calledApp = startApp("called", called, calleeBundle);
  ASSERT_NO_FATAL_FAILURE(awaitSignIn("called", *calledApp, "20001"));
  const RunResult caller = run("calling", calling);
  const RunResult callee = finish("called", *calledApp);
  // Who ended a call that ended early: the servers log every call event they relay.
  const std::string callEvents = "\nthe call events relayed:\n" + readText(folder_ / "serve.err");
  ASSERT_EQ(caller.status, 0) << caller.err << "\n小雨's app:\n" << callee.err << callEvents;
  ASSERT_EQ(callee.status, 0) << callee.err << callEvents;
  EXPECT_NE(callee.out.find("晚安"), std::string::npos) << "小雨 sees the text:\n" << callee.out;
  EXPECT_NE(callee.out.find("text=\"00:0"), std::string::npos) << "小雨's call runs:\n" << callee.out;
  EXPECT_NE(caller.out.find("text=\"00:0"), std::string::npos) << "the caller's call runs:\n" << caller.out;

  // Both apps reported the call's one minute: the caller paid for it once.
  const std::vector<std::string> wallet{"--demo", "tab:4", "tap: 金币：1878", "see:语音通话"};
  std::vector<std::string> shownWallet{"--attach"};
  shownWallet.insert(shownWallet.end(), wallet.begin(), wallet.end());
  EXPECT_TRUE(readmeShows(shownWallet));
  const RunResult paid = run("calling", wallet);
  ASSERT_EQ(paid.status, 0) << paid.err;
  EXPECT_EQ(count(paid.out, "text=\"语音通话\""), 1) << paid.out;
  EXPECT_NE(paid.out.find("text=\"-10\""), std::string::npos) << paid.out;
}

TEST_F(AppRun, TwoAppsExchangeATextAndAVoiceCall) { exchangeATextAndAVoiceCall(folder_ / "bundle"); }

// 小雨's link stalls as the text reaches her, until the call has come behind it and 3 s have
// passed: her app takes both together, and the incoming call's screen covers her list before
// the text could show there.
TEST_F(AppRun, TwoAppsExchangeATextAndAVoiceCallThoughHerLinkStallsAsBothReachHer) {
  ASSERT_NE(servicePort(), 0) << readText(folder_ / "serve.out");
  const auto relay = StallingRelay::start(servicePort(), {.atLeast = std::chrono::seconds(3)});
  ASSERT_TRUE(relay);
  const fs::path bundle = bundleWithServiceOn(relay->port());
  ASSERT_FALSE(bundle.empty()) << readText(folder_ / "bundle" / "KRTSDKBundle.bundle" / "ServerAddr.xml");
  ASSERT_NO_FATAL_FAILURE(exchangeATextAndAVoiceCall(bundle));
  const StallingRelay::Held held = relay->held();
  ASSERT_TRUE(held.ended) << "her link never stalled";
  EXPECT_TRUE(held.invite) << "the call came after the stall; it held " << held.framesToApp << " frames to her for "
                           << held.seconds << " s";
  EXPECT_GE(held.seconds, 3.0);
}

// A gift given on someone's page reaches them as one given in the chat does, though the giver's
// app has opened no chat before it: 小雨's list shows it.
TEST_F(AppRun, AGiftGivenOnSomeonesPageArrives) {
  const std::vector<std::string> receiving{"--demo", "--user", "20001", "--patience", "120",
                                           "tab:1",  "see:收到礼物:玫瑰 X1"};
  const std::vector<std::string> giving{"--demo",   "tab:0",   "row:0",         "tap:gift_send",
                                        "see:玫瑰", "tap:gift_1", "tap:赠送", "see:赠送礼物"};
  auto receivingApp = startApp("receiving", receiving);
  ASSERT_NO_FATAL_FAILURE(awaitSignIn("receiving", *receivingApp, "20001"));
  const RunResult giver = run("giving", giving);
  const RunResult receiver = finish("receiving", *receivingApp);
  ASSERT_EQ(giver.status, 0) << giver.err;
  EXPECT_EQ(receiver.status, 0) << "the gift did not arrive:\n" << receiver.err;
  EXPECT_NE(receiver.out.find("收到礼物:玫瑰 X1"), std::string::npos) << receiver.out;
}

}  // namespace
