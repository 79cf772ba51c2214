#include "servicecore/source/QVprotobuf/login/MessageContent.h"

#include "servicecore/source/QVprotobuf/login/Base64.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace qvproto {
namespace {

constexpr int kCompressionLevel = 6;
constexpr size_t kFirstInflateChunk = 4096;

// Inflates a zlib stream as uncompress() into a buffer of `limit` bytes would, with the same
// result codes, but grows the output as it fills instead of reserving `limit` up front.
int inflateBounded(std::string_view source, size_t limit, std::string& out) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) {
    return Z_MEM_ERROR;
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source.data()));
  stream.avail_in = static_cast<uInt>(std::min<size_t>(source.size(), UINT_MAX));
  out.clear();
  int result = Z_OK;
  for (;;) {
    const size_t produced = out.size() - stream.avail_out;
    if (stream.avail_out == 0 && produced < limit) {
      const size_t grown = std::min(limit, std::max(kFirstInflateChunk, produced * 2));
      out.resize(grown);
      stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
      stream.avail_out = static_cast<uInt>(std::min<size_t>(grown - produced, UINT_MAX));
    }
    const uInt availableBefore = stream.avail_in;
    const size_t producedBefore = out.size() - stream.avail_out;
    result = inflate(&stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      result = Z_OK;
      break;
    }
    if (result == Z_OK || result == Z_BUF_ERROR) {
      const bool progressed = stream.avail_in != availableBefore || out.size() - stream.avail_out != producedBefore;
      if (progressed) {
        continue;
      }
      // No progress: either the output is full at the limit or the input ended mid-stream.
      result = out.size() - stream.avail_out == limit ? Z_BUF_ERROR : Z_DATA_ERROR;
      break;
    }
    if (result == Z_NEED_DICT) {
      result = Z_DATA_ERROR;
    }
    break;
  }
  out.resize(out.size() - stream.avail_out);
  inflateEnd(&stream);
  return result;
}

}  // namespace

std::optional<std::string> compressContent(std::string_view text, ZlibOutcome& outcome) {
  std::string compressed(compressBound(text.size()) + 1, '\0');
  uLongf destLength = compressed.size();
  outcome.result = compress2(reinterpret_cast<Bytef*>(compressed.data()), &destLength,
                             reinterpret_cast<const Bytef*>(text.data()), text.size(), kCompressionLevel);
  outcome.destLength = destLength;
  outcome.sourceLength = static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
  if (outcome.result != Z_OK) {
    return std::nullopt;
  }
  compressed.resize(destLength);
  return compressed;
}

std::string receivedContentBase64(const std::string* content, uint32_t plainLength, int& code,
                                  const ZlibObserver& observe) {
  if (content == nullptr) {
    return {};
  }
  if (plainLength == 0) {
    return base64Encode(*content);
  }
  std::string inflated;
  ZlibOutcome outcome;
  outcome.result = inflateBounded(*content, size_t{plainLength} + 1, inflated);
  outcome.destLength = inflated.size();
  outcome.sourceLength = static_cast<int>(std::min<size_t>(content->size(), INT_MAX));
  if (observe) {
    observe(outcome);
  }
  if (outcome.result != Z_OK) {
    code = kContentInflateFailed;
    return base64Encode(*content);
  }
  const size_t zero = inflated.find('\0');
  return base64Encode(std::string_view(inflated).substr(0, zero));
}

}  // namespace qvproto
