#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/value.h"

namespace foundation {

// An image resource's size in points at its scale, and its file when it has one.
struct ImageInfo {
  double width = 0;
  double height = 0;
  double scale = 1;
  std::string path;
};

// A folder of resources: the app's main bundle, or one inside it ("KRTSDKBundle.bundle").
// Its information list is "bundle-info.plist" (keys "CFBundleShortVersionString",
// "CFBundleName", "CFBundleIdentifier"). Thread-safe.
class Bundle {
 public:
  // The main bundle, rooted at APP_BUNDLE or at setMainRoot().
  static Bundle& main();
  // Test side: roots the main bundle elsewhere (an empty path goes back to APP_BUNDLE).
  static void setMainRoot(std::string path);
  // The bundle in a folder; null when the folder does not exist.
  static std::shared_ptr<Bundle> at(std::string path);

  explicit Bundle(std::string root);

  const std::string& path() const { return root_; }
  // The whole information list; an empty dictionary when there is none.
  const Value& info() const { return info_; }
  std::string shortVersion() const;
  std::string name() const;
  std::string identifier() const;

  // The resource file "<name>.<type>" (or "<name>" with an empty type); "" when missing.
  std::string pathForResource(std::string_view name, std::string_view type) const;
  // The property list "<name>.plist"; null when missing or unreadable.
  Value plistResource(std::string_view name) const;

  // An image by name, with or without its extension: first the images registered by tests,
  // then "images.json" ({"name": {"width": w, "height": h, "scale": s}}, sizes in points; the
  // pixels from the image's file below when there is one), then the files "<name>@2x", "<name>", "<name>@3x" with ".png" or ".jpg", sized from
  // their headers. Nothing when none of them has it.
  std::optional<ImageInfo> imageInfo(std::string_view name) const;

  // Test side: an image that exists for imageInfo() without a file.
  void registerImage(std::string name, double width, double height, double scale = 1);
  // Test side: the names imageInfo() was asked for and had nothing of, each once, in the order
  // first asked: the pictures the screens want and the bundle lacks.
  std::vector<std::string> unknownImages() const;

 private:
  std::optional<ImageInfo> imageFromFiles(std::string_view base, std::string_view extension) const;
  // The first file of the image ("<base>@2x", "<base>", "<base>@3x"; png, then jpg); "" when none.
  std::string fileOf(std::string_view base) const;

  std::string root_;
  Value info_;
  mutable std::mutex mutex_;
  mutable std::optional<Value> manifest_;  // images.json, read on first use.
  mutable std::map<std::string, std::string, std::less<>> manifestFiles_;  // listed image -> its file
  std::map<std::string, ImageInfo, std::less<>> registered_;
  mutable std::vector<std::string> unknownImages_;
};

}  // namespace foundation
