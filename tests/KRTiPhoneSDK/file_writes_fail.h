#pragma once

#include <signal.h>
#include <sys/resource.h>

// While it lives, every write to a file of this process fails as on a full disk (the file size
// limit at 0, its signal ignored): what SQLite then reports at a commit is SQLITE_FULL. Pipes and
// sockets are not files: the loopback service and the test's output go on.
class FileWritesFail {
 public:
  FileWritesFail() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    savedSignal_ = signal(SIGXFSZ, SIG_IGN);
    rlimit none = saved_;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
  }
  ~FileWritesFail() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, savedSignal_);
  }
  FileWritesFail(const FileWritesFail&) = delete;
  FileWritesFail& operator=(const FileWritesFail&) = delete;

 private:
  rlimit saved_{};
  sighandler_t savedSignal_ = SIG_DFL;
};
