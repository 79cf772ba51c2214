#include "platform/ui/image_codec.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/base/log.h"

namespace ui {
namespace {

bool startsWith(std::string_view bytes, std::string_view signature) {
  return bytes.size() >= signature.size() && std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
}

// 64 Mi pixels (256 MiB of RGBA), far past any photo the app shows. A header may claim up to a
// million pixels a side; allocating what it claims would throw out of decode() or exhaust memory.
constexpr std::uint64_t kMaxDecodedPixels = std::uint64_t{1} << 26;

bool fitsDecodeLimit(std::uint64_t width, std::uint64_t height) {
  if (width * height <= kMaxDecodedPixels) return true;
  foundation::logf("Image of %llux%llu pixels is too large to decode", static_cast<unsigned long long>(width),
                   static_cast<unsigned long long>(height));
  return false;
}

std::optional<Bitmap> decodePng(std::string_view bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    foundation::logf("PNG decode failed: %s", image.message);
    return std::nullopt;
  }
  if (!fitsDecodeLimit(image.width, image.height)) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  Bitmap bitmap(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!png_image_finish_read(&image, nullptr, bitmap.rgba.data(), 0, nullptr)) {
    foundation::logf("PNG decode failed: %s", image.message);
    png_image_free(&image);
    return std::nullopt;
  }
  return bitmap;
}

// Every 8x8 block of every component of a JPEG is coded in at least one bit, as a Huffman code is
// at least a bit long. A file shorter than its declared picture's blocks is cut short or made up:
// decoding it would allocate and fill the whole declared picture from next to nothing (170 bytes
// declaring 16135 x 2770, a panorama's size, cost 300 MB and seconds). Arithmetic coding, which
// neither cameras nor this app write, goes below a bit a block only for pictures of next to no
// content; those are refused too. Real pictures take far more: a flat colour takes some five bits
// a block, a photo tens.
constexpr std::uint64_t kMinJpegBitsPerBlock = 1;

bool jpegDataHoldsPicture(const jpeg_decompress_struct& info, std::size_t fileBytes) {
  std::uint64_t blocks = 0;
  for (int i = 0; i < info.num_components; ++i) {
    blocks += std::uint64_t{info.comp_info[i].width_in_blocks} * info.comp_info[i].height_in_blocks;
  }
  if (std::uint64_t{fileBytes} * 8 >= blocks * kMinJpegBitsPerBlock) return true;
  foundation::logf("JPEG of %ux%u pixels in %zu bytes is too short for its %llu blocks", info.image_width,
                   info.image_height, fileBytes, static_cast<unsigned long long>(blocks));
  return false;
}

// libjpeg reports errors by calling error_exit, which must not return: it jumps back here.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void onJpegError(j_common_ptr info) {
  char message[JMSG_LENGTH_MAX];
  info->err->format_message(info, message);
  foundation::logf("JPEG codec failed: %s", message);
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Only trivially destructible locals live between setjmp and a longjmp into it.
bool decodeJpegInto(std::string_view bytes, std::vector<std::uint8_t>& rgb, int& width, int& height) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = onJpegError;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // Both before jpeg_start_decompress, which allocates for the declared picture.
  if (!fitsDecodeLimit(info.image_width, info.image_height) || !jpegDataHoldsPicture(info, bytes.size())) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  rgb.resize(static_cast<size_t>(width) * height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &rgb[static_cast<size_t>(info.output_scanline) * width * 3];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

std::optional<Bitmap> decodeJpeg(std::string_view bytes) {
  std::vector<std::uint8_t> rgb;
  int width = 0;
  int height = 0;
  if (!decodeJpegInto(bytes, rgb, width, height)) return std::nullopt;
  Bitmap bitmap(width, height);
  for (size_t i = 0, pixels = static_cast<size_t>(width) * height; i < pixels; ++i) {
    std::copy_n(&rgb[i * 3], 3, &bitmap.rgba[i * 4]);
    bitmap.rgba[i * 4 + 3] = 255;
  }
  return bitmap;
}

bool encodeJpegFrom(const std::vector<std::uint8_t>& rgb, int width, int height, int quality, unsigned char*& out,
                    unsigned long& size) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = onJpegError;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(info.next_scanline) * width * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

ImageType ImageCodec::sniff(std::string_view bytes) {
  if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) return ImageType::Png;
  if (startsWith(bytes, "\xFF\xD8")) return ImageType::Jpeg;
  if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) return ImageType::Gif;
  if (startsWith(bytes, "BM")) return ImageType::Bmp;
  return ImageType::Unknown;
}

std::optional<Bitmap> ImageCodec::decode(std::string_view bytes) {
  switch (sniff(bytes)) {
    case ImageType::Png:
      return decodePng(bytes);
    case ImageType::Jpeg:
      return decodeJpeg(bytes);
    default:
      return std::nullopt;
  }
}

std::string ImageCodec::encodePng(const Bitmap& bitmap) {
  if (bitmap.isEmpty()) return {};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.width);
  image.height = static_cast<png_uint_32>(bitmap.height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, bitmap.rgba.data(), 0, nullptr)) return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, bitmap.rgba.data(), 0, nullptr)) {
    foundation::logf("PNG encode failed: %s", image.message);
    return {};
  }
  out.resize(size);
  return out;
}

std::string ImageCodec::encodeJpeg(const Bitmap& bitmap, double quality) {
  if (bitmap.isEmpty()) return {};
  std::vector<std::uint8_t> rgb(static_cast<size_t>(bitmap.width) * bitmap.height * 3);
  for (size_t i = 0, pixels = static_cast<size_t>(bitmap.width) * bitmap.height; i < pixels; ++i) {
    std::copy_n(&bitmap.rgba[i * 4], 3, &rgb[i * 3]);
  }
  const int level = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = encodeJpegFrom(rgb, bitmap.width, bitmap.height, std::max(level, 1), buffer, size);
  std::string out = ok && buffer ? std::string(reinterpret_cast<const char*>(buffer), size) : std::string();
  std::free(buffer);
  return out;
}

}  // namespace ui
