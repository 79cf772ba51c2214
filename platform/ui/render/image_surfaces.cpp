/*
 * Hands cairo a bitmap's pixels as an ARGB32 surface while converting them as rarely as possible.
 * imageSurface() checks the bitmap's dimensions, takes its premultiplied words from one
 * process-wide cache and wraps them without a copy. The words have shared owners: the cache entry
 * holds one reference and each surface another, so purging an entry can't free memory that a
 * surface still reads.
 */
#include "platform/ui/render/image_surfaces.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ui {

namespace {

using Premultiplied = std::vector<std::uint32_t>;

// Reads four bytes for each pixel, so `rgba` must hold at least width * height * 4 of them;
// imageSurface() checks that before it asks the cache. A channel of 255 under alpha 128 becomes
// (32640 + 127) / 255 = 128.
std::shared_ptr<const Premultiplied> premultiply(const Bitmap& bitmap) {
  auto words = std::make_shared<Premultiplied>(static_cast<size_t>(bitmap.width) * bitmap.height);
  for (size_t i = 0; i < words->size(); ++i) {
    const std::uint8_t* p = &bitmap.rgba[i * 4];
    const std::uint32_t a = p[3];
    // Rounded, as cairo's ARGB32 holds it.
    const auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    (*words)[i] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
  }
  return words;
}

struct CachedPixels {
  std::weak_ptr<const Bitmap> bitmap;
  std::shared_ptr<const Premultiplied> words;
};

class PremultipliedCache {
 public:
  std::shared_ptr<const Premultiplied> of(const std::shared_ptr<const Bitmap>& bitmap) {
    // Held through the conversion too, so two threads asking for the same new bitmap convert it
    // once.
    std::lock_guard lock(lock_);
    // A bitmap's address outlives the bitmap: the entry counts only while its bitmap is alive.
    if (const auto found = entries_.find(bitmap.get());
        found != entries_.end() && found->second.bitmap.lock() == bitmap) {
      return found->second.words;
    }
    // Dead entries are swept on a miss only, which keeps a hit to a single lookup.
    std::erase_if(entries_, [](const auto& entry) { return entry.second.bitmap.expired(); });
    auto words = premultiply(*bitmap);
    entries_[bitmap.get()] = CachedPixels{bitmap, words};
    return words;
  }

 private:
  std::mutex lock_;
  std::unordered_map<const Bitmap*, CachedPixels> entries_;
};

PremultipliedCache& cache() {
  // Never destroyed: pictures may still be painted while the process ends.
  static auto* const shared = new PremultipliedCache;
  return *shared;
}

const cairo_user_data_key_t kWordsKey{};

}  // namespace

cairo_surface_t* imageSurface(const std::shared_ptr<const Bitmap>& pixels) {
  // The width limit keeps the stride, width * 4, within an int.
  if (!pixels || pixels->isEmpty() || pixels->width > std::numeric_limits<int>::max() / 4) return nullptr;
  if (pixels->rgba.size() < static_cast<size_t>(pixels->width) * pixels->height * 4) return nullptr;
  const int stride = pixels->width * 4;
  if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, pixels->width) != stride) return nullptr;
  // cairo's user data is a bare pointer, so the reference travels in a shared_ptr on the heap,
  // which `release` deletes with the surface.
  auto* words = new std::shared_ptr<const Premultiplied>(cache().of(pixels));
  // cairo only reads a source surface; the words stay alive as long as the surface does.
  auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>((*words)->data()));
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, pixels->width, pixels->height, stride);
  const auto release = [](void* held) { delete static_cast<std::shared_ptr<const Premultiplied>*>(held); };
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &kWordsKey, words, release) != CAIRO_STATUS_SUCCESS) {
    // On either failure cairo has not taken `words` over and won't call `release`, so it is freed
    // here.
    delete words;
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return surface;
}

}  // namespace ui
