#include "platform/net/image_loader.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/base/run_loop.h"
#include "platform/foundation/crypto.h"
#include "platform/foundation/files.h"
#include "platform/foundation/shared.h"
#include "platform/foundation/text.h"
#include "platform/net/http_client.h"

namespace net {

std::shared_ptr<ImageLoader> ImageLoader::shared() { return foundation::Shared<ImageLoader>::instance(); }

bool isWebAddress(const std::string& url) {
  const std::string lower = foundation::text::lowercase(url.substr(0, 8));
  return lower.starts_with("http://") || lower.starts_with("https://");
}

namespace {

std::string diskPathOf(const std::string& url) {
  return ImageLoader::diskFolder() + "/" + foundation::crypto::md5Hex(url);
}

// A picture fetched before, by this run or an earlier one; an empty file counts as none.
ImageLoader::Data readDisk(const std::string& url) {
  auto bytes = foundation::files::read(diskPathOf(url));
  if (!bytes || bytes->empty()) return nullptr;
  return std::make_shared<const std::string>(std::move(*bytes));
}

void writeDisk(const std::string& url, const std::string& bytes) {
  if (bytes.size() > ImageLoader::kMemoryLimit) return;
  std::error_code error;
  std::filesystem::create_directories(ImageLoader::diskFolder(), error);
  if (!error) foundation::files::writeAtomic(diskPathOf(url), bytes, 0644, foundation::files::Durability::inKernel);
}

}  // namespace

std::string ImageLoader::diskFolder() { return foundation::files::cachesDir() + "/" + kDiskFolder; }

std::uintmax_t ImageLoader::diskSize() {
  std::error_code error;
  std::uintmax_t total = 0;
  for (std::filesystem::directory_iterator it(diskFolder(), error), end; !error && it != end; it.increment(error)) {
    std::error_code sizeError;
    const auto size = it->file_size(sizeError);
    if (!sizeError) total += size;
  }
  return total;
}

void ImageLoader::clearDisk() {
  std::error_code error;
  std::filesystem::remove_all(diskFolder(), error);
}

ImageLoader::Data ImageLoader::cached(const std::string& url) const {
  const auto found = memory_.find(url);
  return found == memory_.end() ? nullptr : found->second;
}

ImageLoader::LoadId ImageLoader::load(const std::string& url, Done done) {
  const LoadId id = nextId_++;
  pending_.emplace(id, std::move(done));
  std::weak_ptr<ImageLoader> weak = weak_from_this();
  if (!isWebAddress(url)) {
    foundation::RunLoop::main().post([weak, id, url] {
      if (auto loader = weak.lock()) loader->finish(id, url, nullptr, Error::unsupportedURL(url));
    });
    return id;
  }
  if (auto kept = readDisk(url)) {
    foundation::RunLoop::main().post([weak, id, url, kept] {
      if (auto loader = weak.lock()) loader->finish(id, url, kept, std::nullopt);
    });
    return id;
  }
  HttpClient().get(url, [weak, id, url](const Response& response) {
    auto loader = weak.lock();
    if (!loader) return;
    if (!response.ok()) return loader->finish(id, url, nullptr, response.error);
    writeDisk(url, response.body);
    loader->finish(id, url, std::make_shared<const std::string>(response.body), std::nullopt);
  });
  return id;
}

void ImageLoader::cancel(LoadId id) { pending_.erase(id); }

void ImageLoader::finish(LoadId id, const std::string& url, Data data, std::optional<Error> error) {
  if (data) keep(url, data);
  const auto found = pending_.find(id);
  if (found == pending_.end()) return;
  Done done = std::move(found->second);
  pending_.erase(found);
  if (done) done(std::move(data), error);
}

void ImageLoader::keep(const std::string& url, Data data) {
  if (data->size() > kMemoryLimit) return;
  if (auto old = memory_.find(url); old != memory_.end()) {
    memorySize_ -= old->second->size();
    old->second = data;
  } else {
    memory_.emplace(url, data);
    keptOrder_.push_back(url);
  }
  memorySize_ += data->size();
  while (memorySize_ > kMemoryLimit && !keptOrder_.empty()) {
    const auto oldest = memory_.find(keptOrder_.front());
    keptOrder_.pop_front();
    if (oldest == memory_.end()) continue;
    memorySize_ -= oldest->second->size();
    memory_.erase(oldest);
  }
}

}  // namespace net
