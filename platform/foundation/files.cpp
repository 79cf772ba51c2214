#include "platform/foundation/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace foundation::files {
namespace {

namespace fs = std::filesystem;

std::mutex& rootMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& rootOverride() {
  static std::string root;
  return root;
}

std::string folder(std::string_view relative) {
  const fs::path path = fs::path(sandboxRoot()) / relative;
  createDirectories(path.native());
  return path.native();
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string sandboxRoot() {
  {
    std::lock_guard lock(rootMutex());
    if (!rootOverride().empty()) return rootOverride();
  }
  if (const char* fromEnvironment = std::getenv("APP_SANDBOX"); fromEnvironment && *fromEnvironment) {
    return fromEnvironment;
  }
  std::error_code error;
  const fs::path temporary = fs::temp_directory_path(error);
  return ((error ? fs::path("/tmp") : temporary) / "velqo-sandbox").native();
}

void setSandboxRoot(std::string path) {
  std::lock_guard lock(rootMutex());
  rootOverride() = std::move(path);
}

std::string documentsDir() { return folder("Documents"); }
std::string cachesDir() { return folder("Library/Caches"); }
std::string tmpDir() { return folder("tmp"); }
std::string libraryDir() { return folder("Library"); }

bool exists(std::string_view path) {
  std::error_code error;
  return !path.empty() && fs::exists(fs::path(path), error);
}

bool createDirectories(std::string_view path) {
  if (path.empty()) return false;
  std::error_code error;
  fs::create_directories(fs::path(path), error);
  return fs::is_directory(fs::path(path), error);
}

bool copy(std::string_view from, std::string_view to) {
  std::error_code error;
  if (from.empty() || to.empty() || !fs::exists(fs::path(from), error) || fs::exists(fs::path(to), error)) {
    return false;
  }
  fs::copy(fs::path(from), fs::path(to), fs::copy_options::recursive, error);
  return !error;
}

bool remove(std::string_view path) {
  if (path.empty()) return false;
  std::error_code error;
  const auto removed = fs::remove_all(fs::path(path), error);
  return !error && removed > 0;
}

std::uint64_t size(std::string_view path) {
  std::error_code error;
  const auto bytes = fs::file_size(fs::path(path), error);
  return error ? 0 : bytes;
}

std::optional<std::string> read(std::string_view path) {
  std::error_code error;
  if (path.empty() || !fs::is_regular_file(fs::path(path), error)) return std::nullopt;
  std::ifstream file{fs::path(path), std::ios::binary};
  if (!file) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return std::nullopt;
  return bytes;
}

bool writeAtomic(std::string_view path, std::string_view bytes, unsigned permissions, Durability durability) {
  if (path.empty()) return false;
  std::string temporary = std::string(path) + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());  // Made 0600: nobody else reads it half written.
  if (fd < 0) return false;
  const bool written = writeAll(fd, bytes) && ::fchmod(fd, static_cast<mode_t>(permissions)) == 0 &&
                       (durability == Durability::inKernel || ::fsync(fd) == 0);
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), std::string(path).c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

std::string pathFromFileURL(std::string_view url) {
  std::string_view rest;
  for (const std::string_view prefix : {"file://localhost/", "file:///private/", "file:///"}) {
    if (url.starts_with(prefix)) {
      rest = url.substr(prefix.size() - 1);  // Keeps the path's leading "/".
      break;
    }
  }
  if (rest.empty()) return {};
  std::string path;
  path.reserve(rest.size());
  for (std::size_t at = 0; at < rest.size(); ++at) {
    if (rest[at] == '%' && at + 2 < rest.size() && hexDigit(rest[at + 1]) >= 0 && hexDigit(rest[at + 2]) >= 0) {
      path += static_cast<char>(hexDigit(rest[at + 1]) * 16 + hexDigit(rest[at + 2]));
      at += 2;
    } else {
      path += rest[at];
    }
  }
  return path;
}

}  // namespace foundation::files
