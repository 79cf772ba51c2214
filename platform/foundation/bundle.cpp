#include "platform/foundation/bundle.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/shared.h"

namespace foundation {
namespace {

std::mutex& mainRootMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& mainRootOverride() {
  static std::string root;
  return root;
}

std::string mainRoot() {
  {
    std::lock_guard lock(mainRootMutex());
    if (!mainRootOverride().empty()) return mainRootOverride();
  }
  const char* fromEnvironment = std::getenv("APP_BUNDLE");
  return fromEnvironment ? fromEnvironment : "";
}

std::uint32_t bigEndian(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Pixel size from a PNG's IHDR chunk.
std::optional<std::pair<double, double>> pngSize(std::string_view bytes) {
  constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  if (bytes.size() < 24 || !bytes.starts_with(kSignature) || bytes.substr(12, 4) != "IHDR") return std::nullopt;
  return std::pair<double, double>(bigEndian(bytes, 16, 4), bigEndian(bytes, 20, 4));
}

// Pixel size from a JPEG's first start-of-frame segment.
std::optional<std::pair<double, double>> jpegSize(std::string_view bytes) {
  if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xD8) {
    return std::nullopt;
  }
  std::size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (static_cast<unsigned char>(bytes[at]) != 0xFF) return std::nullopt;
    const unsigned marker = static_cast<unsigned char>(bytes[at + 1]);
    if (marker == 0xFF) {  // Fill byte.
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // No length follows.
      at += 2;
      continue;
    }
    const std::size_t length = bigEndian(bytes, at + 2, 2);
    const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) {
      if (length < 7 || at + 9 > bytes.size()) return std::nullopt;
      return std::pair<double, double>(bigEndian(bytes, at + 7, 2), bigEndian(bytes, at + 5, 2));
    }
    if (marker == 0xD9 || marker == 0xDA || length < 2) return std::nullopt;  // No frame before the data.
    at += 2 + length;
  }
  return std::nullopt;
}

// "logo.png" → ("logo", "png"); "logo" → ("logo", "").
std::pair<std::string_view, std::string_view> splitExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

Bundle& Bundle::main() {
  return *Shared<Bundle>::instance([] { return std::make_shared<Bundle>(mainRoot()); });
}

void Bundle::setMainRoot(std::string path) {
  {
    std::lock_guard lock(mainRootMutex());
    mainRootOverride() = std::move(path);
  }
  Shared<Bundle>::reset();
}

std::shared_ptr<Bundle> Bundle::at(std::string path) {
  std::error_code error;
  if (path.empty() || !std::filesystem::is_directory(path, error)) return nullptr;
  return std::make_shared<Bundle>(std::move(path));
}

Bundle::Bundle(std::string root) : root_(std::move(root)) {
  if (!root_.empty()) {
    if (auto bytes = files::read(root_ + "/bundle-info.plist")) {
      if (auto info = plist::read(*bytes)) info_ = std::move(*info);
    }
  }
  if (!info_.is_object()) info_ = Value::object();
}

std::string Bundle::shortVersion() const { return textOf(get(info_, "CFBundleShortVersionString")); }
std::string Bundle::name() const { return textOf(get(info_, "CFBundleName")); }
std::string Bundle::identifier() const { return textOf(get(info_, "CFBundleIdentifier")); }

std::string Bundle::pathForResource(std::string_view name, std::string_view type) const {
  if (root_.empty() || name.empty()) return {};
  std::string path = root_ + "/" + std::string(name);
  if (!type.empty()) path += "." + std::string(type);
  std::error_code error;
  return std::filesystem::exists(path, error) ? path : std::string();
}

Value Bundle::plistResource(std::string_view name) const {
  const std::string path = pathForResource(name, "plist");
  if (path.empty()) return Value();
  auto bytes = files::read(path);
  if (!bytes) return Value();
  auto value = plist::read(*bytes);
  return value ? std::move(*value) : Value();
}

void Bundle::registerImage(std::string name, double width, double height, double scale) {
  std::lock_guard lock(mutex_);
  registered_[std::move(name)] = ImageInfo{width, height, scale, {}};
}

std::optional<ImageInfo> Bundle::imageInfo(std::string_view name) const {
  if (name.empty()) return std::nullopt;
  auto [base, extension] = splitExtension(name);
  if (extension != "png" && extension != "jpg" && extension != "jpeg") base = name, extension = {};
  {
    std::lock_guard lock(mutex_);
    if (const auto it = registered_.find(base); it != registered_.end()) return it->second;
    if (!manifest_) {
      const auto bytes = files::read(pathForResource("images", "json"));
      auto parsed = bytes ? json::parse(*bytes) : std::nullopt;
      manifest_ = parsed ? std::move(*parsed) : Value::object();
    }
    const Value& entry = get(*manifest_, base);
    if (entry.is_object()) {
      const double scale = get(entry, "scale").is_null() ? 1 : doubleValue(get(entry, "scale"));
      // The list gives the size; a picture file of the image, when the bundle has one, gives
      // the pixels.
      auto found = manifestFiles_.find(base);
      if (found == manifestFiles_.end()) found = manifestFiles_.emplace(std::string(base), fileOf(base)).first;
      return ImageInfo{doubleValue(get(entry, "width")), doubleValue(get(entry, "height")), scale, found->second};
    }
  }
  if (!extension.empty()) {
    if (auto image = imageFromFiles(base, extension)) return image;
  } else {
    for (const std::string_view type : {"png", "jpg"}) {
      if (auto image = imageFromFiles(base, type)) return image;
    }
  }
  std::lock_guard lock(mutex_);
  if (std::find(unknownImages_.begin(), unknownImages_.end(), base) == unknownImages_.end()) {
    unknownImages_.emplace_back(base);
  }
  return std::nullopt;
}

std::vector<std::string> Bundle::unknownImages() const {
  std::lock_guard lock(mutex_);
  return unknownImages_;
}

std::string Bundle::fileOf(std::string_view base) const {
  for (const char* suffix : {"@2x", "", "@3x"}) {
    for (const char* type : {"png", "jpg"}) {
      std::string path = pathForResource(std::string(base) + suffix, type);
      if (!path.empty()) return path;
    }
  }
  return {};
}

std::optional<ImageInfo> Bundle::imageFromFiles(std::string_view base, std::string_view extension) const {
  const std::pair<const char*, double> variants[] = {{"@2x", 2}, {"", 1}, {"@3x", 3}};
  for (const auto& [suffix, scale] : variants) {
    const std::string path = pathForResource(std::string(base) + suffix, extension);
    if (path.empty()) continue;
    const auto bytes = files::read(path);
    if (!bytes) continue;
    auto pixels = pngSize(*bytes);
    if (!pixels) pixels = jpegSize(*bytes);
    if (!pixels) continue;
    return ImageInfo{pixels->first / scale, pixels->second / scale, scale, path};
  }
  return std::nullopt;
}

}  // namespace foundation
