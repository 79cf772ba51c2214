#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/http_error.h"

namespace net {

// Pictures from the web for views: fetches an http or https address with a GET and keeps the
// bytes of what it fetched in memory, so that a list scrolled back shows its pictures at once.
// Bytes are kept up to kMemoryLimit; the oldest go first. Every picture fetched within that
// limit is also written to the disk cache (kDiskFolder under the caches folder), which later
// loads, in this run or the next, read instead of fetching again; the settings screen measures
// and clears it. Only http and https are fetched: a
// picture address comes from servers, and must not read local files. Main thread only;
// completions run on the main loop.
class ImageLoader : public std::enable_shared_from_this<ImageLoader> {
 public:
  using Data = std::shared_ptr<const std::string>;
  // (bytes, nothing) or (null, the error).
  using Done = std::function<void(Data data, const std::optional<Error>& error)>;
  using LoadId = std::uint64_t;

  static constexpr std::size_t kMemoryLimit = 32 << 20;

  // Dropped by foundation::resetShared(): loads still running then never complete.
  static std::shared_ptr<ImageLoader> shared();

  // The bytes fetched earlier from the address; null when none are kept.
  Data cached(const std::string& url) const;
  // Fetches the address; `done` runs once, later, unless the load is cancelled first.
  LoadId load(const std::string& url, Done done);
  void cancel(LoadId id);

  std::size_t memorySize() const { return memorySize_; }

  static constexpr const char* kDiskFolder = "ImageCache";
  static std::string diskFolder();
  // The bytes of the disk cache's files.
  static std::uintmax_t diskSize();
  // Removes the disk cache's files (the pictures in memory stay).
  static void clearDisk();

 private:
  void finish(LoadId id, const std::string& url, Data data, std::optional<Error> error);
  void keep(const std::string& url, Data data);

  std::map<LoadId, Done> pending_;
  LoadId nextId_ = 1;
  std::map<std::string, Data, std::less<>> memory_;
  std::deque<std::string> keptOrder_;  // oldest first
  std::size_t memorySize_ = 0;
};

// Whether the address is one the loader fetches: "http://" or "https://", any case.
bool isWebAddress(const std::string& url);

}  // namespace net
